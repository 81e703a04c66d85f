// The yardstick for Zanfor's start-up: a bare Qt dialog with one list of the items
// that ZANFOR.INI holds, read in the plainest way. Esc closes it.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    auto *list = new QListWidget(&dialog);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    QFile file(qEnvironmentVariable("XDG_CONFIG_HOME") + "/zanfor/ZANFOR.INI");
    if (file.open(QIODevice::ReadOnly)) {
        QStringList items;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith("Launch"))
                items << QString::fromUtf8(line.mid(line.indexOf('=') + 1).split(',').constFirst());
        list->addItems(items);
    }
    dialog.resize(265, 282);
    return dialog.exec();
}
