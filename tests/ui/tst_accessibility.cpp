// What a screen reader is given for each window: the tree of roles and names, each
// control once, and which caption labels which control.
#include "support/ConfigureCase.h"
#include "ui/ADD.h"
#include "ui/CONFIG.h"
#include "ui/MAIN.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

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
    default:
        return QStringLiteral("role %1").arg(int(role));
    }
}

// The tree as a reader walks it, one "role: name" line per object, indented by depth.
QStringList tree(QAccessibleInterface *node, int depth = 0)
{
    QStringList lines{QString(depth * 2, u' ') + roleName(node->role()) + QStringLiteral(": ") +
                      node->text(QAccessible::Name)};
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (node->indexOfChild(child) != i || child->parent() != node)
            return {QStringLiteral("child %1 of %2 does not lead back to it").arg(i).arg(lines.first())};
        lines += tree(child, depth + 1);
    }
    return lines;
}

// Whether a reader is told that the caption labels the control.
bool labels(QWidget *caption, QWidget *control)
{
    const auto relations = QAccessible::queryAccessibleInterface(caption)->relations(QAccessible::Labelled);
    for (const auto &[labelled, relation] : relations)
        if (labelled->object() == control)
            return true;
    return false;
}

// The events a screen reader's bridge is given, in order: "focus list item 2", "caret
// field Item Description:", as "type role name".
QStringList &heard()
{
    static QStringList events;
    return events;
}

void hear(QAccessibleEvent *event)
{
    QString type;
    switch (event->type()) {
    case QAccessible::Focus:
        type = QStringLiteral("focus");
        break;
    case QAccessible::TextCaretMoved:
        type = QStringLiteral("caret");
        break;
    case QAccessible::NameChanged:
        type = QStringLiteral("name");
        break;
    default:
        return;
    }
    QAccessibleInterface *target = event->accessibleInterface();
    if (target && event->child() >= 0 && target->child(event->child()))
        target = target->child(event->child());
    heard() << type + u' ' + (target ? roleName(target->role()) + u' ' + target->text(QAccessible::Name) : QString());
}

// What a reader announces on a key: the object of the last focus event after it, and
// whether a caret event came after that focus event (then it says only the key).
QString announced(const QStringList &events)
{
    for (qsizetype i = events.size() - 1; i >= 0; --i)
        if (events[i].startsWith(QLatin1String("focus ")))
            return events[i].mid(6);
    return QString();
}

} // namespace

class TestAccessibility : public ConfigureCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void launcherTree();
    void configureTree();
    void editorTree();
    void captionsLabelTheirControls();
    void tabIntoAListAnnouncesItsSelectedItemLast();
    void tabIntoAnEditorBoxAnnouncesTheBox();
};

void TestAccessibility::init()
{
    setUpCase();
    load("[Settings]\nLaunch1=Terminal,/usr/bin/xterm,/tmp\nLaunch2=Editor,/usr/bin/vi,/tmp\n");
}

void TestAccessibility::cleanup() { tearDownCase(); }

void TestAccessibility::tabIntoAListAnnouncesItsSelectedItemLast()
{
    frmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QAccessible::installUpdateHandler(hear);
    QAccessible::setActive(true);
    heard().clear();
    QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(!heard().isEmpty());
    QTest::qWait(50);
    QAccessible::installUpdateHandler(nullptr);
    qInfo() << heard();
    QCOMPARE(announced(heard()), QStringLiteral("list item Terminal"));
}

void TestAccessibility::tabIntoAnEditorBoxAnnouncesTheBox()
{
    frmConfigure &d = openDialog();
    QStringList events;
    QTimer::singleShot(0, this, [&] {
        frmAdd &editor = frmAdd::form();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QAccessible::installUpdateHandler(hear);
        QAccessible::setActive(true);
        heard().clear();
        QTest::keyClick(editor.focusWidget(), Qt::Key_Tab);
        QTest::qWait(50);
        events = heard();
        QAccessible::installUpdateHandler(nullptr);
        QTest::keyClick(&editor, Qt::Key_Escape);
    });
    QTest::mouseClick(d.cmdLLAction[0], Qt::LeftButton);
    qInfo() << events;
    QVERIFY(!events.isEmpty());
    QVERIFY2(events.last().startsWith(QLatin1String("focus ")), qPrintable(events.join(u'|')));
    QCOMPARE(announced(events), QStringLiteral("field Path & Filename"));
}

void TestAccessibility::launcherTree()
{
    frmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The banner's embossing shadows are left out: it is read once, as are the notices.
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
        QStringLiteral("  label: \u00A9 2026 Zanfor authors."),
        QStringLiteral("  label: MIT licence. No warranty."),
        QStringLiteral("  button: Help"),
    };
    QCOMPARE(tree(QAccessible::queryAccessibleInterface(&window)), expected);
    QCOMPARE(QAccessible::queryAccessibleInterface(window.Label1[0])->parent()->object(), &window);
}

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

void TestAccessibility::editorTree()
{
    frmAdd &editor = frmAdd::form();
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
    frmAdd::unload();
}

void TestAccessibility::captionsLabelTheirControls()
{
    frmMain window;
    QVERIFY(labels(window.Frame3D1, window.lstMainLaunch));
    frmConfigure &dialog = openDialog();
    QVERIFY(labels(dialog.Label1, dialog.lstLaunchList));
    frmAdd &editor = frmAdd::form();
    QLineEdit *const fields[]{editor.txtDesc, editor.txtFilename, editor.txtDir};
    for (int i = 0; i < 3; ++i)
        QVERIFY2(labels(editor.Label1[i], fields[i]), qPrintable(editor.Label1[i]->text()));
    frmAdd::unload();
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
