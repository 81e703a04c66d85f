#include "ui/MAIN.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zanfor"));
    QApplication::setDesktopFileName(QStringLiteral("zanfor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zanfor/zanfor.xpm")));
    frmMain window;
    window.show();
    return app.exec();
}
