#pragma once

#include <cstdint>

// What Zanfor and zanfor-open, its helper that opens documents and desktop entries
// through GIO, say to each other. The helper is started as a launched program is
// (the asker's environment, streams, folder, file mask, nice value and limits), so
// that GIO sees what it would see in the asker's own fresh process, and GIO's
// libraries stay out of Zanfor.
//
// Its command line: zanfor-open REPORT FOLDER PATH
//   REPORT  the number of the descriptor to write the report to
//   FOLDER  where the started application runs, even where a desktop entry names a
//           Path of its own; empty: the entry's Path, else the helper's own folder
//   PATH    the document, folder or desktop entry to open
// Relative names are taken from the helper's working folder, the asker's (a fresh
// Zanfor is its own asker).
namespace DesktopOpenProtocol {
inline constexpr char helperName[] = "zanfor-open";
inline constexpr int argumentCount = 3;
} // namespace DesktopOpenProtocol

/// The report: the old shell code of the open (ShellCodes.h), written once, whole,
/// just before the helper ends. A helper that ends without it is broken.
struct DesktopOpenReport {
    std::uint16_t code;
};
static_assert(sizeof(DesktopOpenReport) == 2);
