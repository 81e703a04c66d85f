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
    /// The walk left folders out where a walk without these checks would go on: one
    /// reached a second time through a link (a loop, a link to "." or "..", or a
    /// second way to the same folder), or one deeper than kApplicationFolderDepth,
    /// below which a loop would go unseen.
    bool cut = false;
};

ApplicationFolderWalk walkApplicationFolder(const std::string &folder);
