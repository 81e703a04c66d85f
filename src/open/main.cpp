// zanfor-open: opens one document, folder or desktop entry through GIO for Zanfor
// and reports the outcome (see platform/launch/DesktopOpenProtocol.h). Zanfor starts it as
// it starts programs, so it runs in the asker's environment and GIO finds the
// asker's default applications, desktop and data folders, as it would in the asker's
// own fresh process. The application it starts outlives it.
#include "open/DesktopLaunch.h"
#include "open/LoopFreeView.h"
#include "platform/launch/DesktopOpenProtocol.h"
#include "platform/launch/ShellCodes.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A closed standard stream would be taken by the next descriptor GLib opens; it is
// held on /dev/null meanwhile, and closed again for the application.
void holdClosedStreams(DesktopLaunchSetup &setup)
{
    for (int i = 0; i < 3; ++i) {
        if (fcntl(i, F_GETFD) >= 0)
            continue;
        setup.closedStreams[i] = true;
        const int null = open("/dev/null", O_RDWR); // the lowest free: i
        if (null >= 0 && null != i)
            (void)close(null); // i is taken meanwhile after all: leave it
    }
}

int reportDescriptor(const char *text)
{
    char *end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (errno || end == text || *end || number < 3 || number > INT_MAX || fcntl(int(number), F_GETFD) < 0)
        return -1;
    (void)fcntl(int(number), F_SETFD, FD_CLOEXEC); // nothing the application starts holds it
    return int(number);
}

} // namespace

int main(int argc, char **argv)
{
    const int report = argc == 1 + DesktopOpenProtocol::argumentCount ? reportDescriptor(argv[1]) : -1;
    if (report < 0) {
        std::fprintf(stderr, "usage: %s REPORT FOLDER PATH (started by zanfor only)\n", argv[0]);
        return 2;
    }
    const char *folder = argv[2];
    const char *path = argv[3];
    DesktopOpenReport outcome{ShellCode::unexpected};
    {
        DesktopLaunchSetup setup;
        holdClosedStreams(setup);
        if (*folder)
            setup.folder = open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (*folder && setup.folder < 0) {
            outcome.code = ShellCode::invalidPath; // as a working directory that is not there
        } else {
            const LoopFreeView view;
            setup.restored = view.changed;
            outcome.code = openThroughGio(path, setup);
        }
    }
    ssize_t written;
    do
        written = write(report, &outcome, sizeof outcome);
    while (written < 0 && errno == EINTR);
    return written == sizeof outcome ? 0 : 1;
}
