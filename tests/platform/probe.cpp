// Started by the launch tests: writes what the started program sees to the file
// named by ZANFOR_PROBE_OUT, then exits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <cerrno>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Exit code 2 means that no output was named, 3 that the file could not be opened.
    const char *out = std::getenv("ZANFOR_PROBE_OUT");
    if (!out)
        return 2;
    std::string report;
    char cwd[4096] = {};
    report += std::string("cwd=") + (getcwd(cwd, sizeof cwd) ? cwd : "?") + "\n";
    report += "args=" + std::to_string(argc - 1) + "\n";
    for (int i = 1; i < argc; ++i)
        report += "arg=" + std::string(argv[i]) + "\n";
    // A process leads its own session only if its session id equals its process id, as after
    // setsid().
    report += "own session=" + std::string(getsid(0) == getpid() ? "yes" : "no") + "\n";
    // This line and the next two appear only when the variable is set, so a reader can tell unset
    // from empty.
    if (const char *mark = std::getenv("ZANFOR_PROBE_MARK"))
        report += "mark=" + std::string(mark) + "\n";
    if (const char *data = std::getenv("XDG_DATA_HOME"))
        report += "data home=" + std::string(data) + "\n";
    if (const char *id = std::getenv("DESKTOP_STARTUP_ID"))
        report += "startup id=" + std::string(id) + "\n";

    std::string fds;
    if (DIR *dir = opendir("/proc/self/fd")) {
        // Listing the folder opens a descriptor of its own, which would otherwise be reported as
        // if inherited.
        const int own = dirfd(dir);
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
                continue;
            fds += (fds.empty() ? "" : ",") + std::string(entry->d_name);
        }
        closedir(dir);
    }
    report += "fds=" + fds + "\n";

    // The mask can only be read by setting another.
    const mode_t mask = umask(0);
    char octal[8];
    // Three octal digits at least, so a mask of 18 reads as 022.
    std::snprintf(octal, sizeof octal, "%03o", unsigned(mask));
    report += std::string("umask=") + octal + "\n";
    // -1 is a valid nice value, so only errno tells a failure. 99 stands for one, being outside
    // the range of -20 to 19.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    report += "nice=" + std::to_string(errno ? 99 : nice) + "\n";
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    report += "nofile=" + std::to_string(files.rlim_cur) + "\n";
    // RLIM_INFINITY is a huge number and would be printed as one.
    const auto limitText = [](rlim_t value) {
        return value == RLIM_INFINITY ? std::string("unlimited") : std::to_string(value);
    };
    for (const auto &[name, resource] :
         {std::pair{"nofile", RLIMIT_NOFILE}, std::pair{"core", RLIMIT_CORE}}) {
        rlimit limit{};
        getrlimit(resource, &limit);
        report += std::string(name) + " limits=" + limitText(limit.rlim_cur) + ":" +
                  limitText(limit.rlim_max) + "\n";
    }
    char target[4096] = {};
    // readlink() writes no terminating zero; the zeroed buffer and the byte held back provide it.
    // It fails if descriptor 1 is closed.
    const ssize_t length = readlink("/proc/self/fd/1", target, sizeof target - 1);
    report += "stdout=" + std::string(length > 0 ? target : "closed") + "\n";

    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // fgets() keeps the newline, so the matching lines are added as they are.
        while (std::fgets(line, sizeof line, status))
            if (!std::strncmp(line, "SigBlk:", 7) || !std::strncmp(line, "SigIgn:", 7))
                report += line;
        std::fclose(status);
    }
    // Written under a temporary name and renamed, so a reader never sees half of it.
    const std::string partial = std::string(out) + ".part";
    FILE *file = std::fopen(partial.c_str(), "w");
    if (!file)
        return 3;
    std::fputs(report.c_str(), file);
    // Closing writes out what is still buffered, so it has to come before the rename.
    std::fclose(file);
    std::rename(partial.c_str(), out);
    return 0;
}
