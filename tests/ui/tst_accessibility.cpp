// What a screen reader is given for each window: the tree of roles and names, each
// control once, and which caption labels which control.
#include "support/ConfigureCase.h"
#include "ui/ADD.h"
#include "ui/CONFIG.h"
#include "ui/EmbossedLabel.h"
#include "ui/MAIN.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <memory>

namespace {

// Gives the roles the expected trees use a readable word. Any other role keeps its number, so an
// unexpected one shows up in the failed comparison instead of passing for a known one.
QString roleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Dialog:
        return QStringLiteral("dialog");
    case QAccessible::StaticText:
        return QStringLiteral("label");
    case QAccessible::PushButton:
        return QStringLiteral("button");
    case QAccessible::CheckBox:
        return QStringLiteral("check box");
    case QAccessible::List:
        return QStringLiteral("list");
    case QAccessible::ListItem:
        return QStringLiteral("list item");
    case QAccessible::Grouping:
        return QStringLiteral("frame");
    case QAccessible::EditableText:
        return QStringLiteral("field");
    case QAccessible::Border:
        return QStringLiteral("border");
    case QAccessible::Footer:
        return QStringLiteral("footer");
    default:
        return QStringLiteral("role %1").arg(int(role));
    }
}

// The tree as a reader walks it, one "role: name" line per object, indented by depth.
QStringList tree(QAccessibleInterface *node, int depth = 0)
{
    // Two spaces per level: the launcher's list lies at depth 2, so its line is "    list: Launch
    // List", and its items are indented by six.
    QStringList lines{QString(depth * 2, u' ') + roleName(node->role()) + QStringLiteral(": ") +
                      node->text(QAccessible::Name)};
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        // A reader also walks upwards and sideways, so each child has to name this node as its
        // parent and be found at the same index. If not, the one line returned here takes the
        // place of this node's whole subtree, and the comparison with the expected tree fails with
        // the reason in it.
        if (node->indexOfChild(child) != i || child->parent() != node)
            return {QStringLiteral("child %1 of %2 does not lead back to it").arg(i).arg(lines.first())};
        lines += tree(child, depth + 1);
    }
    return lines;
}

// Whether a reader is told that the caption labels the control.
bool labels(QWidget *caption, QWidget *control)
{
    // The relation is asked from the caption's side: Labelled selects the objects that this
    // caption labels. A caption without such a relation gives an empty list, and so false.
    const auto relations = QAccessible::queryAccessibleInterface(caption)->relations(QAccessible::Labelled);
    for (const auto &[labelled, relation] : relations)
        if (labelled->object() == control)
            return true;
    return false;
}

} // namespace

// Compares what Qt's accessibility interfaces report with literal expectations, on the real
// windows. QtTest calls init() before and cleanup() after each test function, and around each data
// row of boxTextIsOneRun(), so every run starts from the same two launch entries. The tree tests
// fix roles, names and order together; the others look at single relations and at the text
// interface.
class TestAccessibility : public ConfigureCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void launcherTree();
    void configureTree();
    void editorTree();
    void captionsLabelTheirControls();
    void boxTextIsOneRun_data();
    void boxTextIsOneRun();
};

void TestAccessibility::init()
{
    setUpCase();
    // The names Terminal and Editor come back as the list items in the launcher and Configure
    // trees, in this order; a change here needs the same change there.
    load("[Settings]\nLaunch1=Terminal,/usr/bin/xterm,/tmp\nLaunch2=Editor,/usr/bin/vi,/tmp\n");
}

void TestAccessibility::cleanup() { tearDownCase(); }

void TestAccessibility::launcherTree()
{
    frmMain window(mCycle);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The embossed banner is read once, by its text, as are the notices.
    const QStringList expected{
        QStringLiteral("dialog: Zanfor"),
        QStringLiteral("  label: Zanfor 1.0a"),
        QStringLiteral("  label: Launcher"),
        QStringLiteral("  button: Task Manager"),
        QStringLiteral("  button: Cancel"),
        QStringLiteral("  frame: Launch List:"),
        QStringLiteral("    list: Launch List"),
        QStringLiteral("      list item: Terminal"),
        QStringLiteral("      list item: Editor"),
        QStringLiteral("    button: Launch"),
        QStringLiteral("    button: Configure..."),
        QStringLiteral("  footer: \u00A9 2026 Zanfor authors."),
        QStringLiteral("  footer: MIT licence. No warranty."),
        QStringLiteral("  button: Help"),
    };
    // The whole list is compared, so an extra, missing or moved object fails as surely as a wrong
    // name.
    QCOMPARE(tree(QAccessible::queryAccessibleInterface(&window)), expected);
    // Asked from the widget itself, not by walking down from the window: the banner's parent has
    // to be the window directly.
    QCOMPARE(QAccessible::queryAccessibleInterface(window.Label1)->parent()->object(), &window);
    // When the window becomes active a reader says its name and description, and the
    // labels that label nothing, of three words or more (Orca): the banner, not the
    // notice, which is a footer.
    QCOMPARE(QAccessible::queryAccessibleInterface(&window)->text(QAccessible::Description),
             QStringLiteral("Zanfor 1.0a Launcher"));
}

// Here the caption follows the list it labels, so the expected order is that of the accessible
// children and not one a reader of the screen would guess. The border has no name, which leaves
// its line ending in a colon and a space.
void TestAccessibility::configureTree()
{
    frmConfigure &dialog = openDialog();
    const QStringList expected{
        QStringLiteral("dialog: Configure"),
        QStringLiteral("  list: Launch List"),
        QStringLiteral("    list item: Terminal"),
        QStringLiteral("    list item: Editor"),
        QStringLiteral("  label: Launch List:"),
        QStringLiteral("  button: OK"),
        QStringLiteral("  button: Help"),
        QStringLiteral("  button: Add..."),
        QStringLiteral("  button: Change"),
        QStringLiteral("  button: Delete"),
        QStringLiteral("  check box: Confirm Deletes"),
        QStringLiteral("  border: "),
    };
    QCOMPARE(tree(QAccessible::queryAccessibleInterface(&dialog)), expected);
}

// Each field takes its caption's text as its name, colon included, so the same words appear twice
// in a row with different roles.
void TestAccessibility::editorTree()
{
    frmAdd &editor = frmAdd::form(mCycle);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QStringList expected{
        QStringLiteral("dialog: Add"),
        QStringLiteral("  label: Item Description:"),
        QStringLiteral("  field: Item Description:"),
        QStringLiteral("  label: Path & Filename:"),
        QStringLiteral("  field: Path & Filename:"),
        QStringLiteral("  label: Working Directory:"),
        QStringLiteral("  field: Working Directory:"),
        QStringLiteral("  button: OK"),
        QStringLiteral("  button: Cancel"),
        QStringLiteral("  button: Browse..."),
        QStringLiteral("  button: Help"),
    };
    QCOMPARE(tree(QAccessible::queryAccessibleInterface(&editor)), expected);
    // The editor is reached through a static form() and not owned by this function, so it is
    // unloaded here to keep it from staying for the next test.
    frmAdd::unload();
}

// The trees show names only, and a matching name does not prove a relation, so the links are
// checked separately. The windows need not be shown for this.
void TestAccessibility::captionsLabelTheirControls()
{
    frmMain window(mCycle);
    // In the launcher the caption is the frame around the list, not a label of its own.
    QVERIFY(labels(window.Frame3D1, window.lstMainLaunch));
    frmConfigure &dialog = openDialog();
    QVERIFY(labels(dialog.Label1, dialog.lstLaunchList));
    frmAdd &editor = frmAdd::form(mCycle);
    // Same order as the Label1 array, since caption i is checked against field i; a failure prints
    // the caption's text to tell which pair broke.
    QLineEdit *const fields[]{editor.txtDesc, editor.txtFilename, editor.txtDir};
    for (int i = 0; i < 3; ++i)
        QVERIFY2(labels(editor.Label1[i], fields[i]), qPrintable(editor.Label1[i]->text()));
    frmAdd::unload();
}

// Lengths 8, 14, 1 and 0. The one-character and empty rows are the edges where a run's end is
// easily off by one.
void TestAccessibility::boxTextIsOneRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a word") << QStringLiteral("Terminal");
    QTest::newRow("a path") << QStringLiteral("/usr/bin/xterm");
    QTest::newRow("one character") << QStringLiteral("x");
    QTest::newRow("empty") << QString();
}

// A reader speaks a box run by run: each offset's run must cover the whole text, or the
// last character is lost ("Termina selected." for "Terminal").
void TestAccessibility::boxTextIsOneRun()
{
    QFETCH(QString, text);
    frmAdd &editor = frmAdd::form(mCycle);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.txtDesc->setText(text);
    // Sets up the selection that is read back further down.
    editor.txtDesc->selectAll();
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(editor.txtDesc);
    QVERIFY(box && box->textInterface());
    QAccessibleTextInterface *boxText = box->textInterface();
    const int count = int(text.size());
    QCOMPARE(boxText->characterCount(), count);
    // The offset after the last character counts too, as the cursor can stand there: for
    // "Terminal" offsets 0 to 8 each have to give the run 0 to 8. For empty text the loop still
    // runs once and expects 0 to 0.
    for (int offset = 0; offset <= count; ++offset) {
        // Starting from -1 makes a call that leaves them unset fail, even for the empty text.
        int start = -1, end = -1;
        boxText->attributes(offset, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, count));
    }
    // The content has to agree by both routes, the text interface and the plain Value string.
    QCOMPARE(boxText->text(0, count), text);
    QCOMPARE(box->text(QAccessible::Value), text);
    // Empty text has nothing to select, so there is no selection 0 to ask for.
    if (count > 0) {
        int start = -1, end = -1;
        boxText->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, count));
        QCOMPARE(boxText->text(start, end), text);
    }
    QVERIFY(box->state().editable);
    QCOMPARE(box->role(), QAccessible::EditableText);
    frmAdd::unload();
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
