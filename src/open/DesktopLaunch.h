#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// What the application started for an open takes from the helper beside its
/// environment, streams and attributes, which it inherits.
struct DesktopLaunchSetup {
    int folder = -1;                               ///< where it runs; -1: the entry's Path, else ours
    bool closedStreams[3] = {false, false, false}; ///< closed for the asker: closed for it
    /// Variables that the application gets back as they were (see LoopFreeView).
    std::vector<std::pair<std::string, std::optional<std::string>>> restored;
};

/// Opens path through GIO, as the desktop does: a desktop entry is launched, a
/// document or folder opens in the default application for its type. The old shell
/// code of the outcome.
std::uint16_t openThroughGio(const char *path, const DesktopLaunchSetup &setup);
