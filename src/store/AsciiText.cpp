/*
 * Copies UTF-16 text out as ASCII bytes, and compares it with bytes already held, in whole SSE2
 * blocks where the build has them. Each vector loop hands the index it reached to a helper that
 * goes one character at a time; the helper finishes the tail and, started at 0, is the whole
 * portable form. A character of 0x80 or above makes either operation answer false, so one
 * character always stands for one byte.
 */
#include "store/AsciiText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// From character from on, one at a time.
bool writeAsciiFrom(char *out, QStringView value, qsizetype from)
{
    const char16_t *in = value.utf16();
    for (qsizetype i = from; i < value.size(); ++i) {
        const char16_t c = in[i];
        if (c >= 0x80)
            return false;
        out[i] = (c == u'\r' || c == u'\n') ? ' ' : char(c);
    }
    return true;
}

// The caller must have checked that both lengths are equal: the loop is bounded by text alone and
// reads raw at the same places.
bool isSameAsciiFrom(std::string_view raw, QStringView text, qsizetype from)
{
    const char16_t *units = text.utf16();
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw.data());
    char16_t differs = 0, seen = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        differs |= char16_t(units[i] ^ bytes[i]);
        seen |= units[i];
    }
    // The second test is needed because a byte 0xE9 and the character U+00E9 XOR to 0 and would
    // pass for equal; seen keeps the 0x80 bit and turns them down.
    return differs == 0 && (seen & 0xFF80) == 0;
}

} // namespace

bool writeAsciiPortable(char *out, QStringView value) { return writeAsciiFrom(out, value, 0); }

bool isSameAsciiPortable(std::string_view raw, QStringView text)
{
    return qsizetype(raw.size()) == text.size() && isSameAsciiFrom(raw, text, 0);
}

#if defined(__SSE2__)

bool writeAscii(char *out, QStringView value)
{
    const char16_t *in = value.utf16();
    const qsizetype size = value.size();
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i blank = _mm_set1_epi8(' ');
    qsizetype i = 0;
    // With 20 characters this runs once and leaves i at 16, so the helper does the last 4.
    for (; i + 16 <= size; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i + 8));
        const __m128i outside = _mm_and_si128(_mm_or_si128(low, high), nonAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(outside, _mm_setzero_si128())) != 0xFFFF)
            return false;
        // Packing saturates, so U+0141 would become 0xFF without the check above; below 0x80 each
        // unit keeps its value.
        const __m128i bytes = _mm_packus_epi16(low, high);
        const __m128i isBreak = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
        const __m128i written = _mm_or_si128(_mm_andnot_si128(isBreak, bytes), _mm_and_si128(isBreak, blank));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), written);
    }
    return writeAsciiFrom(out, value, i);
}

bool isSameAscii(std::string_view raw, QStringView text)
{
    const qsizetype size = text.size();
    if (qsizetype(raw.size()) != size)
        return false;
    const char16_t *units = text.utf16();
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw.data());
    __m128i differsWide = _mm_setzero_si128(), seenWide = _mm_setzero_si128();
    qsizetype i = 0;
    // Eight at a time, since each byte is widened to 16 bits to meet its character; the 64-bit
    // load reads no byte past the block.
    for (; i + 8 <= size; i += 8) {
        const __m128i wanted = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i held = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(bytes + i)),
                                               _mm_setzero_si128());
        differsWide = _mm_or_si128(differsWide, _mm_xor_si128(wanted, held));
        seenWide = _mm_or_si128(seenWide, wanted);
    }
    // The verdict waits until all whole blocks are gathered, which keeps branches out of the loop.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(differsWide, _mm_setzero_si128())) != 0xFFFF)
        return false;
    const __m128i outside = _mm_and_si128(seenWide, _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(outside, _mm_setzero_si128())) != 0xFFFF)
        return false;
    return isSameAsciiFrom(raw, text, i);
}

#else

bool writeAscii(char *out, QStringView value) { return writeAsciiPortable(out, value); }
bool isSameAscii(std::string_view raw, QStringView text) { return isSameAsciiPortable(raw, text); }

#endif
