#include "open/LoopFreeView.h"

#include "platform/desktop/ApplicationFolderWalk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<std::string> variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string absolute(const std::string &path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char here[4096];
    return getcwd(here, sizeof here) ? std::string(here) + '/' + path : path;
}

// The data folders as GLib finds them: XDG_DATA_HOME or ~/.local/share, then
// XDG_DATA_DIRS or /usr/local/share and /usr/share.
std::string userDataFolder()
{
    if (const auto home = variable("XDG_DATA_HOME"); home && !home->empty())
        return *home;
    std::optional<std::string> home = variable("HOME");
    if (!home || home->empty()) {
        const passwd *user = getpwuid(getuid());
        home = user && user->pw_dir ? user->pw_dir : "/";
    }
    return *home + "/.local/share";
}

std::vector<std::string> systemDataFolders()
{
    std::optional<std::string> dirs = variable("XDG_DATA_DIRS");
    if (!dirs || dirs->empty())
        dirs = "/usr/local/share/:/usr/share/";
    std::vector<std::string> folders;
    std::size_t start = 0;
    while (start <= dirs->size()) {
        const std::size_t end = std::min(dirs->find(':', start), dirs->size());
        if (end > start)
            folders.push_back(dirs->substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// Makes every folder on the way to path (not path itself) below root.
void makeParents(const std::string &root, const std::string &below)
{
    for (std::size_t slash = below.find('/'); slash != std::string::npos; slash = below.find('/', slash + 1))
        (void)mkdir((root + '/' + below.substr(0, slash)).c_str(), 0700); // there already, or the link fails
}

// The stand-in for data folder at standIn: what is said above. False when it could
// not be made; GIO then reads the folder itself.
bool makeStandIn(const std::string &folder, const ApplicationFolderWalk &walk, const std::string &standIn)
{
    if (mkdir(standIn.c_str(), 0700) != 0)
        return false;
    if (DIR *listing = opendir(folder.c_str())) {
        while (const dirent *entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "applications")
                (void)!symlink((folder + '/' + name).c_str(), (standIn + '/' + name).c_str()); // see below
        }
        (void)closedir(listing);
    }
    const std::string applications = standIn + "/applications";
    if (mkdir(applications.c_str(), 0700) != 0)
        return false;
    // A link that cannot be made leaves out one file, as an unreadable one would.
    for (const std::string &file : walk.files)
        (void)!symlink((folder + "/applications/" + file).c_str(), (applications + '/' + file).c_str());
    for (const std::string &entry : walk.entries) {
        makeParents(applications, entry);
        (void)!symlink((folder + "/applications/" + entry).c_str(), (applications + '/' + entry).c_str());
    }
    return true;
}

// One that cannot go is left in the temporary folder; the walk goes on.
int removeOne(const char *path, const struct stat *, int, FTW *)
{
    (void)std::remove(path);
    return 0;
}

} // namespace

LoopFreeView::LoopFreeView()
{
    std::vector<std::string> folders{userDataFolder()};
    for (const std::string &folder : systemDataFolders())
        folders.push_back(folder);
    std::vector<std::string> replaced = folders;
    bool any = false;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::string folder = absolute(folders[i]);
        const ApplicationFolderWalk walk = walkApplicationFolder(folder + "/applications");
        if (!walk.cut)
            continue;
        if (mRoot.empty()) {
            const char *temporary = std::getenv("TMPDIR");
            std::string pattern =
                std::string(temporary && *temporary ? temporary : "/tmp") + "/zanfor-open-XXXXXX";
            if (!mkdtemp(pattern.data()))
                return; // GIO reads the folders as they are: the time limit still holds
            mRoot = pattern;
        }
        const std::string standIn = mRoot + '/' + std::to_string(i);
        if (makeStandIn(folder, walk, standIn)) {
            replaced[i] = standIn;
            any = true;
        }
    }
    if (!any)
        return;
    if (replaced[0] != folders[0]) {
        changed.emplace_back("XDG_DATA_HOME", variable("XDG_DATA_HOME"));
        (void)setenv("XDG_DATA_HOME", replaced[0].c_str(), 1); // fails only without memory
    }
    if (!std::equal(replaced.begin() + 1, replaced.end(), folders.begin() + 1)) {
        std::string dirs;
        for (std::size_t i = 1; i < replaced.size(); ++i)
            dirs += (i > 1 ? ":" : "") + replaced[i];
        changed.emplace_back("XDG_DATA_DIRS", variable("XDG_DATA_DIRS"));
        (void)setenv("XDG_DATA_DIRS", dirs.c_str(), 1); // see above
    }
}

LoopFreeView::~LoopFreeView()
{
    // Links are removed, never followed.
    if (!mRoot.empty())
        (void)nftw(mRoot.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
}
