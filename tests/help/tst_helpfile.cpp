#include "help/HelpFile.h"
#include "help/HelpRequest.h"
#include "help/HelpWindow.h"

#include "support/TestHome.h"

#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

class TestHelpFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shippedFileHasEveryTopic();
    void parsesTopicsAndLinks();
    void viewerShowsTopicsAndSaysWhatIsMissing_data();
    void viewerShowsTopicsAndSaysWhatIsMissing();
    void secondRequestGoesToTheRunningViewer();
};

void TestHelpFile::shippedFileHasEveryTopic()
{
    const auto help = HelpFile::load(QStringLiteral(ZANFOR_HELP_FILE));
    QVERIFY(help);
    const QList<int> used{100,   250,   300,   41000, 41001, 41003, 41004, 41005, 41006, 41008, 41010,
                          41012, 41016, 41017, 41018, 41019, 41020, 41021, 41023, 41024, 41027};
    for (const int context : used)
        QVERIFY2(help->topic(context) && !help->topic(context)->body.isEmpty(),
                 qPrintable(QString::number(context)));
    QVERIFY(help->topic(help->contentsContext()));
    for (const HelpTopic &topic : help->topics()) {
        QVERIFY2(!topic.title.isEmpty(), qPrintable(QString::number(topic.context)));
        for (const int target : HelpFile::links(topic.body))
            QVERIFY2(help->topic(target),
                     qPrintable(QStringLiteral("%1 -> %2").arg(topic.context).arg(target)));
    }
}

void TestHelpFile::parsesTopicsAndLinks()
{
    const HelpFile help =
        HelpFile::parse("# comment\r\n!contents 5\n@5 Start\nSee [[7]] and [[7|that <one>]].\n\nNext\n"
                        "@7 Seven & more\nBody\n");
    QCOMPARE(help.contentsContext(), 5);
    QCOMPARE(help.topics().size(), 2);
    QCOMPARE(help.topic(7)->title, QStringLiteral("Seven & more"));
    QCOMPARE(HelpFile::links(help.topic(5)->body), (QList<int>{7, 7}));
    QCOMPARE(help.bodyHtml(*help.topic(5)), QStringLiteral("<p>See <a href=\"topic:7\">Seven &amp; more</a> "
                                                           "and <a href=\"topic:7\">that &lt;one&gt;</a>.</p>"
                                                           "<p>Next</p>"));
}

void TestHelpFile::viewerShowsTopicsAndSaysWhatIsMissing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textContains");
    QTest::newRow("topic 300") << ZANFOR_HELP_FILE << 300 << "The item editor"
                               << "three parts";
    QTest::newRow("0 is the contents") << ZANFOR_HELP_FILE << 0 << "Zanfor Help Contents"
                                       << "pop-up";
    QTest::newRow("unknown topic") << ZANFOR_HELP_FILE << 12345 << "Topic not found"
                                   << "no topic number 12345";
    QTest::newRow("missing file") << "NO-SUCH.HLP" << 100 << "Help file not found"
                                  << "NO-SUCH.HLP could not be found";
}

void TestHelpFile::viewerShowsTopicsAndSaysWhatIsMissing()
{
    QFETCH(QString, file);
    QFETCH(int, context);
    QFETCH(QString, title);
    QFETCH(QString, textContains);
    TestHome home;
    HelpWindow window(home.path());
    window.showRequest({file, context, QStringLiteral("Zanfor Help")});
    QCOMPARE(window.windowTitle(), QStringLiteral("Zanfor Help"));
    QCOMPARE(window.topicTitle->text(), title);
    QVERIFY2(window.text->toPlainText().contains(textContains), qPrintable(window.text->toPlainText()));
    if (title == QStringLiteral("Topic not found")) {
        // It offers the contents, and following a link there works.
        QVERIFY(window.text->toHtml().contains("topic:1"));
        window.showTopic(1);
        QCOMPARE(window.topicTitle->text(), QStringLiteral("Zanfor Help Contents"));
        QVERIFY(window.backButton->isEnabled());
    }
}

void TestHelpFile::secondRequestGoesToTheRunningViewer()
{
    TestHome home; // a runtime folder of this test's own
    QLocalServer running;
    QVERIFY(running.listen(helpSocketPath()));
    QVERIFY(helpSocketPath().startsWith(home.path()));

    QProcess second;
    second.start(QStringLiteral(ZANFOR_HELP_PROGRAM),
                 {"--file", "ZANFOR.HLP", "--context", "41019", "--title", "Zanfor Help"});
    QVERIFY(running.waitForNewConnection(10000));
    QLocalSocket *client = running.nextPendingConnection();
    QByteArray received;
    while (received.count('\n') < 3 && client->waitForReadyRead(5000))
        received += client->readAll();
    const auto request = HelpRequest::decode(received);
    QVERIFY(request);
    QCOMPARE(request->context, 41019);
    QCOMPARE(request->file, QStringLiteral("ZANFOR.HLP"));
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(second.exitCode(), 0); // it handed over and opened no window of its own
}

QTEST_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
