#pragma once

#include <QStringView>

#include <string_view>

// The two loops a save of a long list runs over every value, 16 or 8 characters at
// a time where the processor has SSE2, one at a time otherwise. The portable forms
// are what the fast ones must equal; the fuzzer holds them to it.

/// Writes an ASCII value as its bytes, line breaks as blanks, at out (value.size()
/// bytes); false (and something written) when it holds anything else.
bool writeAscii(char *out, QStringView value);
bool writeAsciiPortable(char *out, QStringView value);

/// Whether raw, text as the file holds it, is ASCII and reads as exactly text.
bool isSameAscii(std::string_view raw, QStringView text);
bool isSameAsciiPortable(std::string_view raw, QStringView text);
