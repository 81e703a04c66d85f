#include "ui/MAIN.h"
#include "app/CommandLine.h"
#include "platform/DisplayCheck.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = answerCommandLine(argc, argv))
        return *status;
    endQuietlyWithoutDisplay();
    QApplication app(argc, argv);
    displayReached();
    QApplication::setApplicationName(QStringLiteral("zanfor"));
    QApplication::setDesktopFileName(QStringLiteral("zanfor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zanfor/zanfor.xpm")));
    frmMain window;
    window.show();
    return app.exec();
}
