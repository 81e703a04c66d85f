#include "platform/files/ProfilePath.h"

#include <QTest>

#include <atomic>
#include <thread>

#include <pwd.h>
#include <unistd.h>

class TestProfilePath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutHomeTheUsersOwnFolderIsTaken();
};

// The settings are read on a thread of their own while the toolkit starts on the
// main one, and either may look users up: the home folder that comes of the
// password database must be this user's, whatever another thread looks up meanwhile.
void TestProfilePath::withoutHomeTheUsersOwnFolderIsTaken()
{
    const passwd *own = getpwuid(getuid());
    QVERIFY(own && own->pw_dir);
    const QString expected = QString::fromLocal8Bit(own->pw_dir);
    const passwd *other = getpwnam("nobody");
    if (!other || QString::fromLocal8Bit(other->pw_dir) == expected)
        QSKIP("needs a user nobody with another home folder");
    const uid_t otherId = other->pw_uid;
    const QByteArray home = qgetenv("HOME");
    qunsetenv("HOME");

    std::atomic<bool> done = false;
    std::atomic<int> lookups = 0;
    std::thread elsewhere([&] {
        while (!done) {
            (void)getpwuid(otherId); // the C library's own buffer, as any library may use it
            ++lookups;
        }
    });
    QString wrong;
    int looked = 0;
    for (; looked < 20000 && wrong.isEmpty(); ++looked)
        if (const QString found = homeDirectory(std::nullopt); found != expected)
            wrong = found;
    done = true;
    elsewhere.join();
    qputenv("HOME", home);
    QVERIFY(lookups > 0); // the other thread did look while this one did
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("look-up %1 gave %2").arg(looked).arg(wrong)));
}

QTEST_APPLESS_MAIN(TestProfilePath)
#include "tst_profilepath.moc"
