#include "platform/desktop/ApplicationFolderWalk.h"

#include <algorithm>
#include <deque>
#include <set>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

struct Folder {
    std::string path;
    std::string below; ///< its place below the walked folder, "" or ending in '/'
    int depth = 0;
};

// The names of a folder, sorted: the same walk whatever order the system lists them.
std::vector<std::string> namesIn(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *listing = opendir(folder.c_str());
    if (!listing)
        return names; // an unreadable folder holds nothing we can start
    while (const dirent *entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    (void)closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Breadth first, so that a folder reached by two ways is taken by the shorter one.
ApplicationFolderWalk walkApplicationFolder(const std::string &folder)
{
    ApplicationFolderWalk result;
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return result;
    std::set<FolderIdentity> entered{{st.st_dev, st.st_ino}};
    std::deque<Folder> waiting{{folder, {}, 0}};
    while (!waiting.empty()) {
        const Folder current = std::move(waiting.front());
        waiting.pop_front();
        for (const std::string &name : namesIn(current.path)) {
            const std::string path = current.path + '/' + name;
            // What a link leads to; a name that leads nowhere is passed over.
            if (stat(path.c_str(), &st) != 0)
                continue;
            if (S_ISREG(st.st_mode)) {
                const bool isEntry = name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0;
                if (isEntry)
                    result.entries.push_back(current.below + name);
                else if (current.depth == 0)
                    result.files.push_back(name);
            } else if (S_ISDIR(st.st_mode)) {
                const bool deeper = current.depth + 1 < kApplicationFolderDepth;
                if (deeper && entered.insert({st.st_dev, st.st_ino}).second)
                    waiting.push_back({path, current.below + name + '/', current.depth + 1});
                else
                    result.cut = true;
            }
        }
    }
    return result;
}
