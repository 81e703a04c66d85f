#pragma once

#include <string>
#include <vector>

// A walk of one folder of desktop entries (an "applications" folder) that always
// ends: symbolic links to folders are followed, as GIO and the menus follow them, but
// each folder is entered once (by device and inode), unreadable folders are passed
// over, and no walk goes deeper than kApplicationFolderDepth. Plain C++, as both
// Zanfor and zanfor-open walk these folders.

inline constexpr int kApplicationFolderDepth = 16;

struct ApplicationFolderWalk {
    /// The desktop entries (regular files named *.desktop), below the folder
    /// ("kde/foo.desktop"), in the order the walk met them: breadth first, each
    /// folder's names sorted.
    std::vector<std::string> entries;
    /// The other regular files of the folder itself (mimeapps.list, mimeinfo.cache).
    std::vector<std::string> files;
    /// A folder was reached a second time through a link: a loop (a link to "." or
    /// ".."), or a second way to the same folder, which a walk without this check
    /// would take again and again.
    bool revisited = false;
};

ApplicationFolderWalk walkApplicationFolder(const std::string &folder);
