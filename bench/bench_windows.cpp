// Opening the launcher and the configuration dialog with 10 and with 32,767 items on
// the offscreen platform: from construction to the window's first paint, the list
// already loaded (the cost of the windows alone), Configure with the last item the
// last used (selected and scrolled to as it opens). Medians of interleaved rounds,
// with the load average.
#include "core/Cycle.h"
#include "core/Settings.h"
#include "core/SharedState.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "ui/CONFIG.h"
#include "ui/MAIN.h"
#include "ui/SystemColours.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// From construction until the window has painted once.
double openMs(const std::function<QWidget *()> &make)
{
    QElapsedTimer clock;
    clock.start();
    QWidget *window = make();
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        std::abort();
    QApplication::processEvents();
    const double ms = clock.nsecsElapsed() / 1e6;
    delete window;
    QApplication::processEvents();
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    const OffscreenHome home;
    QApplication app(argc, argv);
    useClassicStyle();
    const QString folder = home.configFolder();

    struct Case {
        int items;
        Cycle cycle;
        std::unique_ptr<LaunchList> list = std::make_unique<LaunchList>();
        std::unique_ptr<Init> init = std::make_unique<Init>();
        std::vector<double> launcher, configure;
    };
    std::vector<Case> cases;
    for (const int items : {10, 32767}) {
        Case c;
        c.items = items;
        writeLaunchList(folder + "/ZANFOR.INI", items, "[Settings]\nTaskman.exe=top\n");
        LoadSettings(c.cycle, *c.init, *c.list);
        c.cycle.gMainListIndex = static_cast<qint16>(items - 1);
        cases.push_back(std::move(c));
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    printLoad();
    for (int round = 0; round < rounds + 1; ++round) {
        for (Case &c : cases) {
            const double l = openMs([&] {
                auto *w = new frmMain(frmMain::Prepared{});
                w->launchList().appendItemsOf(*c.list);
                return w;
            });
            const double d = openMs([&] { return new frmConfigure(c.cycle, *c.list, *c.init); });
            if (round > 0) { // the first round warms the caches
                c.launcher.push_back(l);
                c.configure.push_back(d);
            }
        }
    }
    const double launcherBase = median(cases[0].launcher), configureBase = median(cases[0].configure);
    for (const Case &c : cases)
        std::printf("%6d items: launcher %6.2f ms (%.2fx 10 items), configure %6.2f ms (%.2fx 10 items)\n",
                    c.items, median(c.launcher), median(c.launcher) / launcherBase, median(c.configure),
                    median(c.configure) / configureBase);
    return 0;
}
