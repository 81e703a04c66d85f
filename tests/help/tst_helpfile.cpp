/*
 * Checks help-file parsing and the viewer window against the shipped help file and small files
 * written into a temporary home. The parser tests look directly at topics and the HTML made from
 * them. The window tests build a HelpWindow, pass it a file, topic number and window title through
 * showRequest, then read its widgets; some follow with showTopic, key presses or accessibility
 * actions. Unreadable files are also given to the real viewer program, so that its exit code and
 * error text are covered along with the window.
 */
#include "help/HelpFile.h"
#include "help/HelpRequest.h"
#include "help/HelpWindow.h"
#include "platform/files/RegularFile.h"

#include "support/TestHome.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include <sys/stat.h>

namespace {

// The numbers a help file's text names, read from the text itself: its topics'
// headings ("@N Title") or its links ("[[N" or "[[N|label]]").
QList<int> numbersIn(const QString &text, const QString &pattern)
{
    QList<int> found;
    // Multiline mode lets ^ match at the start of a line and not just at the start of the text,
    // which the heading pattern needs.
    const QRegularExpression expression(pattern, QRegularExpression::MultilineOption);
    // Capture group 1 must hold the number. Numbers come in text order and repeats are kept:
    // "[[7]] and [[7|x]]" gives 7, 7.
    for (const QRegularExpressionMatch &match : expression.globalMatch(text))
        found << match.captured(1).toInt();
    return found;
}

// A help file of the given text in home; its path, or an empty one when it could not be
// written.
QString writeHelpFile(const TestHome &home, const QString &name, const QByteArray &text)
{
    const QString path = home.path() + u'/' + name;
    QFile file(path);
    // A short write counts as failure too. The QFile is closed, and its buffer written out, when
    // the function returns, so a caller opens the path only after that.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() ? path : QString();
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data fills the
// table of rows for the slot of the same name without the ending.
class TestHelpFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shippedFileHasEveryTopic();
    void parsesTopicsAndLinks();
    void viewerShowsTopicsAndSaysWhatIsMissing_data();
    void viewerShowsTopicsAndSaysWhatIsMissing();
    void unreadableHelpFileIsSaid_data();
    void unreadableHelpFileIsSaid();
    void titlesArePlainText();
    void keysPressTheFocusedButton_data();
    void keysPressTheFocusedButton();
    void requestPutsTheFocusOnTheTopic();
    void screenReaderSeesWindowTextAndLinks();
    // Sets the palette for the whole application and leaves it set. Being declared last keeps the
    // dark colours out of the other tests.
    void followsTheDesktopPalette();
};

void TestHelpFile::shippedFileHasEveryTopic()
{
    // Reads through the size limit the parser's class states, so a shipped file that outgrew it
    // would fail here before any topic is looked at.
    const FileRead read = readRegularFile(QStringLiteral(ZANFOR_HELP_FILE), HelpFile::kMaxBytes);
    QCOMPARE(read.status, FileRead::Status::Read);
    const std::optional<HelpFile> help = HelpFile::parse(QString::fromUtf8(read.bytes));
    // Topic numbers that must exist and have a body. A number taken out of the help file while
    // still listed here fails with that number in the message.
    const QList<int> used{100,   250,   300,   41000, 41001, 41003, 41004, 41005, 41006, 41008, 41010,
                          41012, 41016, 41017, 41018, 41019, 41020, 41021, 41023, 41024, 41027};
    for (const int context : used)
        QVERIFY2(help->topic(context) && !help->topic(context)->body.isEmpty(),
                 qPrintable(QString::number(context)));
    QVERIFY(help->topic(help->contentsContext()));
    const QString text = QString::fromUtf8(read.bytes);
    const QList<int> contexts = numbersIn(text, QStringLiteral(R"(^@(\d+))"));
    // A pattern that matched nothing would let the loop below pass without checking anything.
    // Requiring at least as many headings as the list above rules that out.
    QVERIFY(contexts.size() >= used.size());
    for (const int context : contexts) {
        QVERIFY2(help->topic(context) && !help->topic(context)->title.isEmpty(),
                 qPrintable(QString::number(context)));
        // Looks for links in the topic's body, so a link to a topic that does not exist is
        // reported as source and target, such as "300 -> 999".
        for (const int target : numbersIn(help->topic(context)->body, QStringLiteral(R"(\[\[(\d+))")))
            QVERIFY2(help->topic(target), qPrintable(QStringLiteral("%1 -> %2").arg(context).arg(target)));
    }
}

void TestHelpFile::parsesTopicsAndLinks()
{
    // One input covers several rules: a comment line ending in CRLF, the contents directive, a
    // blank line between paragraphs, and a link with and without a label.
    const HelpFile help =
        HelpFile::parse("# comment\r\n!contents 5\n@5 Start\nSee [[7]] and [[7|that <one>]].\n\nNext\n"
                        "@7 Seven & more\nBody\n");
    QCOMPARE(help.contentsContext(), 5);
    QVERIFY(help.topic(5) && help.topic(7));
    QVERIFY(!help.topic(1));
    QCOMPARE(help.topic(7)->title, QStringLiteral("Seven & more"));
    // The bare [[7]] takes the title of topic 7, with & escaped to &amp;, while [[7|that <one>]]
    // keeps its own label, with the angle brackets escaped. The blank line after it closes the
    // first paragraph, so "Next" gets its own.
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
    // Context 0 is no topic of its own here: the window must answer it with the contents topic.
    QTest::newRow("0 is the contents") << ZANFOR_HELP_FILE << 0 << "Zanfor Help Contents"
                                       << "pop-up";
    QTest::newRow("unknown topic") << ZANFOR_HELP_FILE << 12345 << "Topic not found"
                                   << "no topic number 12345";
    // The file is missing, so the context number plays no part in the expected text; the message
    // has to name the file.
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
    // Only the unknown-topic row goes on. showTopic(1) stands for following the link, and Back
    // must then be enabled because a page was shown before it.
    if (title == QStringLiteral("Topic not found")) {
        // It offers the contents, and following a link there works.
        QVERIFY(window.text->toHtml().contains("topic:1"));
        window.showTopic(1);
        QCOMPARE(window.topicTitle->text(), QStringLiteral("Zanfor Help Contents"));
        QVERIFY(window.backButton->isEnabled());
    }
}

void TestHelpFile::unreadableHelpFileIsSaid_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Opening a FIFO for reading normally blocks until a writer appears, and this one never gets a
    // writer.
    QTest::newRow("FIFO") << "fifo"
                          << "It is not a regular file.";
    // The path is a symbolic link, so the check has to judge its target. Reading /dev/zero to the
    // end would never finish.
    QTest::newRow("link to /dev/zero") << "zero"
                                       << "It is not a regular file.";
    QTest::newRow("folder") << "folder"
                            << "Is a directory";
    // One byte over HelpFile::kMaxBytes, the smallest size that must be refused.
    QTest::newRow("larger than 16 MiB") << "large"
                                        << "The file is larger than 16 MiB.";
}

// Each in the window and in the real viewer's --check, which must not hang either.
void TestHelpFile::unreadableHelpFileIsSaid()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestHome home;
    const QString path = home.path() + QStringLiteral("/ODD.HLP");
    // mkfifo takes a path in the file system's own encoding, not a QString.
    const QByteArray local = QFile::encodeName(path);
    if (kind == u"fifo")
        QCOMPARE(mkfifo(local.constData(), 0600), 0);
    else if (kind == u"zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == u"folder")
        QVERIFY(QDir().mkpath(path));
    else
        QVERIFY(QFile(path).open(QIODevice::WriteOnly) && QFile::resize(path, HelpFile::kMaxBytes + 1));

    // Times the window and the program together. A program that hangs fails at the five-second
    // wait; one that merely takes long fails at the three-second check at the end.
    QElapsedTimer clock;
    clock.start();
    HelpWindow window(home.path());
    window.showRequest({path, 300, QStringLiteral("Zanfor Help")});
    QVERIFY(!window.hasTopic());
    QCOMPARE(window.topicTitle->text(), QStringLiteral("Help file cannot be read"));
    QVERIFY2(window.text->toPlainText().contains(reason), qPrintable(window.text->toPlainText()));
    // With no file loaded there is no contents topic to go to.
    QVERIFY(!window.contentsButton->isEnabled());

    QProcess check;
    check.start(QStringLiteral(ZANFOR_HELP_PROGRAM), {"--check", "--file", path, "--context", "300"});
    QVERIFY(check.waitForFinished(5000));
    QCOMPARE(check.exitCode(), 1);
    // The reason belongs on standard error alone, with exit code 1, so a script reading standard
    // output gets nothing.
    QVERIFY(check.readAllStandardOutput().isEmpty());
    const QString said = QString::fromUtf8(check.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("cannot be read")) && said.contains(reason), qPrintable(said));
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
}

void TestHelpFile::titlesArePlainText()
{
    TestHome home;
    // Topic 1 has markup in its own title and links to topic 2 without a label, so the second
    // title is tested both as link text and as a heading.
    const QString path = writeHelpFile(
        home, QStringLiteral("MARKUP.HLP"),
        "@1 <img src=\"/dev/zero\"> <b>bold</b>\nSee [[2]].\n@2 <i>two</i> & <a href=\"x\">y</a>\nText\n");
    QVERIFY(!path.isEmpty());
    HelpWindow window(home.path());
    window.showRequest({path, 1, QStringLiteral("<b>window</b>")});
    // A QLabel left at its default format guesses from the text whether it is rich text, and this
    // title would be taken for HTML.
    QCOMPARE(window.topicTitle->textFormat(), Qt::PlainText);
    QCOMPARE(window.topicTitle->text(), QStringLiteral("<img src=\"/dev/zero\"> <b>bold</b>"));
    QCOMPARE(window.windowTitle(), QStringLiteral("<b>window</b>"));
    // A link shows the other topic's title as it is written, markup and all.
    QCOMPARE(window.text->toPlainText(), QStringLiteral("See <i>two</i> & <a href=\"x\">y</a>."));
    window.showTopic(2);
    QCOMPARE(window.topicTitle->text(), QStringLiteral("<i>two</i> & <a href=\"x\">y</a>"));
}

void TestHelpFile::keysPressTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    // Return and the keypad's Enter have separate key codes in Qt, so each needs its own row.
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestHelpFile::keysPressTheFocusedButton()
{
    QFETCH(int, key);
    TestHome home;
    const QString path = writeHelpFile(home, QStringLiteral("KEYS.HLP"),
                                       "!contents 1\n@1 Contents\nSee [[2]].\n@2 Two\nText\n");
    QVERIFY(!path.isEmpty());
    HelpWindow window(home.path());
    // Starts on topic 2 so that pressing Contents visibly changes the title and leaves a page for
    // Back to return to.
    window.showRequest({path, 2, QStringLiteral("Zanfor Help")});
    window.show();
    // A widget gets the keyboard focus only in the active window, so the focus checks below have
    // to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.contentsButton->setFocus();
    // The cast gives both sides the same type, which QCOMPARE requires.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.contentsButton));
    QTest::keyClick(window.contentsButton, Qt::Key(key));
    QTRY_COMPARE(window.topicTitle->text(), QStringLiteral("Contents"));
    // Back, focused, goes back by the same keys.
    window.backButton->setFocus();
    QTest::keyClick(window.backButton, Qt::Key(key));
    QTRY_COMPARE(window.topicTitle->text(), QStringLiteral("Two"));
}

// Where a screen reader reads: a request's topic, not the first button.
void TestHelpFile::requestPutsTheFocusOnTheTopic()
{
    TestHome home;
    const QString path = writeHelpFile(home, QStringLiteral("FOCUS.HLP"),
                                       "!contents 1\n@1 Contents\nSee [[2]].\n@2 Two\nText\n");
    QVERIFY(!path.isEmpty());
    HelpWindow window(home.path());
    window.showRequest({path, 2, QStringLiteral("Zanfor Help")});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The window was filled before it was shown, so the focus asked for by the request has to
    // survive until the window becomes active.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.text));
    // A later request, with the focus moved meanwhile.
    window.contentsButton->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.contentsButton));
    window.showRequest({path, 1, QStringLiteral("Zanfor Help")});
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.text));
    QCOMPARE(window.topicTitle->text(), QStringLiteral("Contents"));
}

namespace {

// Names of the children in order. A child that is not a pressable link replaces the whole list
// with a message, so the comparison in the caller fails and prints the reason.
QStringList linkNames(QAccessibleInterface *text)
{
    QStringList names;
    for (int i = 0; i < text->childCount(); ++i) {
        QAccessibleInterface *link = text->child(i);
        if (link->role() != QAccessible::Link || !link->actionInterface())
            return {QStringLiteral("child %1 is no link that can be pressed").arg(i)};
        names << link->text(QAccessible::Name);
    }
    return names;
}

} // namespace

void TestHelpFile::screenReaderSeesWindowTextAndLinks()
{
    TestHome home;
    const QString path = writeHelpFile(
        home, QStringLiteral("LINKS.HLP"),
        "@1 Contents\nSee [[2]] or [[3|the <third> one]].\n@2 Two\nBack to [[1]].\n@3 Three\nNone.\n");
    QVERIFY(!path.isEmpty());
    HelpWindow window(home.path());
    window.showRequest({path, 1, QStringLiteral("Zanfor Help")});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Qt keeps and owns the interfaces it returns here, so the test must not delete them.
    QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(&window);
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Zanfor Help"));
    QAccessibleInterface *text = QAccessible::queryAccessibleInterface(window.text);
    QCOMPARE(frame->indexOfChild(text) >= 0, true);
    QCOMPARE(text->role(), QAccessible::Document);
    // The document is named after the topic shown, not after the window, so the name changes as
    // links are followed.
    QCOMPARE(text->text(QAccessible::Name), QStringLiteral("Contents"));
    QVERIFY(text->textInterface());
    // From 0 to -1 asks for the whole text. Link labels appear in it as plain words, with the
    // brackets of the source gone.
    QCOMPARE(text->textInterface()->text(0, -1), QStringLiteral("See Two or the <third> one."));
    QCOMPARE(linkNames(text), (QStringList{QStringLiteral("Two"), QStringLiteral("the <third> one")}));
    // Child 1 is the labelled link to topic 3. It is fetched before the press below and not used
    // after it, since the new topic replaces the links.
    QAccessibleInterface *second = text->child(1);
    QCOMPARE(second->parent(), text);
    QCOMPARE(text->indexOfChild(second), 1);

    // Tab reaches a link; the reader hears which one has the focus.
    window.text->setFocus();
    QTest::keyClick(window.text, Qt::Key_Tab);
    QVERIFY(text->focusChild());
    QCOMPARE(text->focusChild()->text(QAccessible::Name), QStringLiteral("Two"));

    // Pressing a link follows it, and the new topic's links replace the old ones.
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(window.topicTitle->text(), QStringLiteral("Three"));
    QCOMPARE(text->text(QAccessible::Name), QStringLiteral("Three"));
    // Topic 3 has no links, so a name left here would come from the previous topic.
    QCOMPARE(linkNames(text), QStringList());
    window.showTopic(2);
    QCOMPARE(linkNames(text), QStringList{QStringLiteral("Contents")});
}

void TestHelpFile::followsTheDesktopPalette()
{
    // A copy of the current palette, so the roles not changed below keep their values.
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(238, 238, 238));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Text, QColor(238, 238, 238));
    // Set before the window is built, so this covers the colours a new window starts with.
    QApplication::setPalette(dark);
    TestHome home;
    HelpWindow window(home.path());
    // The text view is checked as well as the window, because a widget can carry a palette of its
    // own.
    for (const QWidget *widget :
         {static_cast<const QWidget *>(&window), static_cast<const QWidget *>(window.text)})
        for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text})
            QCOMPARE(widget->palette().color(role), dark.color(role));
}

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
