#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

/// GIO reads every applications folder of the data folders the first time it is
/// asked anything about applications, opening a desktop entry by its file name too,
/// and follows links to folders there without marking the folders it has entered: a
/// link to "." or ".." makes that walk endless. Where our own walk had to cut (a
/// folder reached twice, or one too deep), GIO is given a stand-in for that data
/// folder instead: a private folder whose applications folder holds a link to each
/// desktop entry (and file) the walk found, at the same place below it, and whose
/// other names link to the data folder's own (mime, icons). Other data folders are left as they are; without
/// a loop nothing changes at all.
///
/// Made before GLib reads the environment (it reads XDG_DATA_HOME and XDG_DATA_DIRS
/// once), in this one-threaded process. The stand-ins go with this value.
class LoopFreeView final {
public:
    LoopFreeView();
    ~LoopFreeView();
    LoopFreeView(const LoopFreeView &) = delete;
    LoopFreeView &operator=(const LoopFreeView &) = delete;

    /// The variables changed, as they were: what a started application gets back.
    /// An empty value: the variable was not set.
    std::vector<std::pair<std::string, std::optional<std::string>>> changed;

private:
    std::string mRoot; ///< where the stand-ins are; empty: none made
};
