// One kept launcher's paint, as a resident show paints it: the window made once, then
// painted whole again and again (the toolkit marks the whole window dirty on each show),
// into its backing store as a show paints it, and rendered into an image (through a
// painter shared with every control, as a grab paints). Median of rounds in
// microseconds, with the load average; run it under perf or callgrind to see where a
// show's paint goes.
#include "core/Cycle.h"
#include "core/Settings.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "ui/MAIN.h"
#include "ui/SystemColours.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct PaintCount final : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const OffscreenHome home;
    QApplication app(argc, argv);
    useClassicStyle();
    const int items = argc > 1 ? std::max(0, std::atoi(argv[1])) : 32767;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2001;

    const QString folder = home.configFolder();
    writeLaunchList(folder + "/ZANFOR.INI", items, "[Settings]\n");
    Cycle cycle;
    frmMain window(cycle);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::abort();
    QApplication::processEvents();

    // Every control marked, as a show's expose does: a repaint of the window alone
    // leaves the opaque ones as they are in the store.
    const QList<QWidget *> controls = window.findChildren<QWidget *>();
    std::vector<double> storeUs;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        for (QWidget *control : controls)
            control->update();
        window.repaint();
        storeUs.push_back(clock.nsecsElapsed() / 1e3);
    }

    QImage image(window.size() * window.devicePixelRatioF(), QImage::Format_RGB32);
    image.setDevicePixelRatio(window.devicePixelRatioF());
    std::vector<double> us;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        window.render(&image);
        us.push_back(clock.nsecsElapsed() / 1e3);
    }

    // A whole show as the resident's: hidden, shown, and waited for until painted.
    PaintCount painted;
    window.installEventFilter(&painted);
    std::vector<double> showUs;
    for (int round = 0; round < rounds / 10 + 1; ++round) {
        window.hide();
        QApplication::processEvents();
        const int before = painted.count;
        QElapsedTimer clock;
        clock.start();
        window.show();
        while (painted.count == before)
            QApplication::processEvents();
        showUs.push_back(clock.nsecsElapsed() / 1e3);
    }
    printLoad();
    std::printf("%d items: a whole paint of the launcher into its backing store %.1f us (median of %d)\n",
                items, median(storeUs), rounds);
    std::printf("%d items: a whole paint of the launcher rendered into an image %.1f us (median of %d)\n",
                items, median(us), rounds);
    std::printf("%d items: hidden, shown and painted %.1f us (median of %zu)\n", items, median(showUs),
                showUs.size());
    return 0;
}
