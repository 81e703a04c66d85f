// Under a dark desktop theme every window keeps its own colours, so each text reads
// against what it is drawn on. Measured in the drawn pixels, as a user sees them.
#include "platform/base/MsgBox.h"
#include "support/ConfigureCase.h"
#include "ui/ADD.h"
#include "ui/CONFIG.h"
#include "ui/EmbossedLabel.h"
#include "ui/MAIN.h"
#include "ui/MessageBoxWindow.h"
#include "ui/SystemColours.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyleOption>

#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <map>

namespace {

// The three backgrounds a text may be expected on: grey behind captions, white in fields and
// unselected rows, navy in selected rows.
const QColor kGrey(192, 192, 192);
const QColor kWhite(255, 255, 255);
const QColor kNavy(0, 0, 128);

// What the desktop's Qt theme (qt6ct's "darker" scheme, for one) gives the application.
QPalette darkDesktopPalette()
{
    // A widget takes its colours from the palette group of its state, so all three groups are
    // filled. Only the text colour differs: a disabled text gets a mid grey.
    QPalette palette;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = group == QPalette::Disabled ? QColor(127, 127, 127) : QColor(238, 238, 238);
        palette.setColor(group, QPalette::Window, QColor(53, 53, 53));
        palette.setColor(group, QPalette::Button, QColor(53, 53, 53));
        palette.setColor(group, QPalette::Base, QColor(35, 35, 35));
        palette.setColor(group, QPalette::AlternateBase, QColor(45, 45, 45));
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
        palette.setColor(group, QPalette::HighlightedText, QColor(255, 255, 255));
    }
    return palette;
}

// Relative luminance as WCAG defines it: each channel is scaled to 0–1, made linear, then
// weighted. The weights add up to 1, so black gives 0 and white gives 1.
double luminance(QRgb rgb)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// The order of the two colours does not matter, and the result runs from 1 for equal colours to 21
// for black on white. The dark theme's text (238, 238, 238) on the grey (192, 192, 192) gives
// about 0.905 / 0.577 = 1.57, far below the 4.5 asked for enabled text.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Loose enough for a button face's gradient, far from any dark theme's colours.
bool near(QRgb a, const QColor &b)
{
    // The limit is on the sum of the three channel differences. (208, 208, 208) just passes for
    // the grey, as 3 × 16 = 48, while the dark palette's (53, 53, 53) is 3 × 139 = 417 away.
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue()) <=
           48;
}

// One text to read: where it is drawn, what it should be drawn on, and how much
// contrast it needs (4.5:1 for enabled text, 3:1 for disabled).
struct TextPlace {
    QString name;
    // In window coordinates, which measure() uses directly as pixel positions in the grabbed
    // image.
    QRect rect;
    QColor background;
    double needed;
};

// The background is the commonest colour of the place; the text is its pixel that
// stands out most from it.
QString measure(const QImage &image, const TextPlace &place)
{
    std::map<QRgb, int> counts;
    // A place partly outside the image is measured on the part inside. One wholly outside leaves
    // an empty rectangle, so the loops count nothing and the place is reported as not drawn.
    const QRect rect = place.rect.intersected(image.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    if (counts.empty())
        return place.name + QStringLiteral(": nothing drawn");
    // Only a strictly larger count replaces the candidate, so on a tie the colour that sorts first
    // in the map stays.
    QRgb background = counts.begin()->first;
    for (const auto &[colour, count] : counts)
        if (count > counts[background])
            background = colour;
    // 1.0 is the contrast of a colour with itself. A place filled with one flat colour therefore
    // keeps 1.00 and fails, which is how a text that cannot be seen at all is caught.
    double best = 1.0;
    for (const auto &entry : counts)
        best = std::max(best, contrast(entry.first, background));
    // Checked before the contrast, because light text on a dark face would read well and still
    // mean that the window had taken over the desktop's colours.
    if (!near(background, place.background))
        return QStringLiteral("%1: drawn on %2, not %3")
            .arg(place.name, QColor(background).name(), place.background.name());
    if (best < place.needed)
        return QStringLiteral("%1: contrast %2:1, needs %3:1")
            .arg(place.name)
            .arg(best, 0, 'f', 2)
            .arg(place.needed);
    return {};
}

QRect inWindow(const QWidget *widget, const QRect &rect)
{
    return QRect(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
}

// Every text of a window: labels, captions of buttons, check boxes and frames,
// field contents and list rows. The embossed banner keeps its own fixed colours
// and is left out.
QList<TextPlace> textPlaces(QWidget *window, const QList<QWidget *> &leftOut)
{
    QList<TextPlace> places;
    // The search goes through all levels of children, so controls inside frames are found too.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || leftOut.contains(w))
            continue;
        // isEnabled() is also false for a child of a disabled parent, so captions inside a
        // disabled frame are held to the lower limit.
        const double needed = w->isEnabled() ? 4.5 : 3.0;
        const QString name = w->metaObject()->className() + QStringLiteral(" ") + w->objectName();
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty()) {
            places << TextPlace{name + label->text(), inWindow(label, label->contentsRect()), kGrey, needed};
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            // The style works out the caption's place from this option. The contents rectangle
            // leaves out the indicator, whose dark lines would otherwise count as readable text.
            QStyleOptionButton option;
            option.initFrom(check);
            const QRect caption = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
            places << TextPlace{name + check->text(), inWindow(check, caption), kGrey, needed};
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            // The inset of 5 pixels keeps the bevel and frame lines out. They contrast strongly
            // with the face and could let an unreadable caption pass.
            places << TextPlace{name + button->text(),
                                inWindow(button, button->rect().adjusted(5, 5, -5, -5)), kGrey, needed};
        } else if (auto *frame = qobject_cast<QGroupBox *>(w)) {
            // initFrom() does not copy the title, and the style sizes the label rectangle from it,
            // so the text is set by hand.
            QStyleOptionGroupBox option;
            option.initFrom(frame);
            option.text = frame->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            const QRect caption =
                frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
            places << TextPlace{name + frame->title(), inWindow(frame, caption), kGrey, needed};
        } else if (auto *field = qobject_cast<QLineEdit *>(w); field && !field->text().isEmpty()) {
            places << TextPlace{name + field->text(), inWindow(field, field->rect().adjusted(3, 3, -3, -3)),
                                kWhite, needed};
        } else if (auto *list = qobject_cast<QListView *>(w)) {
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                // A row scrolled out of view ends up with an empty rectangle and is skipped; one
                // cut by the edge is measured on the part that shows.
                const QRect rect = list->visualRect(index).intersected(list->viewport()->rect());
                if (rect.isEmpty())
                    continue;
                const bool selected = list->selectionModel()->isSelected(index);
                places << TextPlace{name + index.data().toString(), inWindow(list->viewport(), rect),
                                    selected ? kNavy : kWhite, needed};
            }
        }
    }
    return places;
}

QStringList unreadable(QWidget *window, const QList<QWidget *> &leftOut = {})
{
    // One image serves for all places, so they are judged in the same state of the window.
    const QImage image = window->grab().toImage();
    QStringList faults;
    const QList<TextPlace> places = textPlaces(window, leftOut);
    // Without this a window that is not shown, or has no texts, would give an empty list and count
    // as readable.
    if (places.isEmpty())
        faults << QStringLiteral("no text found");
    for (const TextPlace &place : places)
        if (QString fault = measure(image, place); !fault.isEmpty())
            faults << fault;
    return faults;
}

bool showAndWait(QWidget *window)
{
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

} // namespace

class TestDarkTheme : public ConfigureCase {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void launcherReads();
    void configureAndEditorRead();
    void messageBoxesRead_data();
    void messageBoxesRead();
};

void TestDarkTheme::initTestCase()
{
    // The dark palette goes in first, as a desktop's would be, so the program's own style has to
    // prevail over it.
    QApplication::setPalette(darkDesktopPalette());
    useClassicStyle(); // as the program draws them
    useMessageBoxWindows();
}

void TestDarkTheme::init()
{
    setUpCase();
    // Two entries, because launcherReads() selects the second row.
    load("[Settings]\nLaunch1=Terminal,/usr/bin/xterm,/tmp\nLaunch2=Editor,/usr/bin/vi,/tmp\n");
}

void TestDarkTheme::cleanup() { tearDownCase(); }

void TestDarkTheme::launcherReads()
{
    frmMain window(mCycle);
    QVERIFY(showAndWait(&window));
    // Makes sure that the first pass covers Launch while disabled, at 3:1; the second pass then
    // measures it enabled, at 4.5:1.
    QVERIFY(!window.cmdLaunch->isEnabled());
    const QList<QWidget *> banner{window.Label1, window.Label3};
    QStringList faults = unreadable(&window, banner);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

    // A selected row, and Launch enabled with it.
    window.lstMainLaunch->setFocus();
    window.lstMainLaunch->setCurrentIndex(window.lstMainLaunch->model()->index(1, 0));
    QVERIFY(window.cmdLaunch->isEnabled());
    faults = unreadable(&window, banner);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestDarkTheme::configureAndEditorRead()
{
    frmConfigure &dialog = openDialog();
    QStringList faults = unreadable(&dialog);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

    frmAdd &editor = frmAdd::form(mCycle);
    // The fields are filled because textPlaces() passes over empty ones.
    editor.setItem(
        LaunchItem{QStringLiteral("Terminal"), QStringLiteral("/usr/bin/xterm"), QStringLiteral("/tmp")});
    QVERIFY(showAndWait(&editor));
    faults = unreadable(&editor);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    frmAdd::unload();
}

void TestDarkTheme::messageBoxesRead_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("stop, OK") << MB_OK_STOP;
    QTest::newRow("exclamation, Yes and No") << MB_YESNO_EXCLAMATION;
}

void TestDarkTheme::messageBoxesRead()
{
    QFETCH(int, style);
    mDoubles.reset(); // the real box, not its stand-in
    // Starts out as a failure, so a lambda that finds no box and returns early cannot let the case
    // pass.
    QStringList faults{QStringLiteral("no box was shown")};
    // Queued before the call, as MsgBox() does not return until the box is closed. The lambda runs
    // in the event loop that the box keeps going.
    QTimer::singleShot(0, [&faults] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !QTest::qWaitForWindowExposed(box))
            return;
        faults = unreadable(box);
        // Closes the box so that MsgBox() returns and the faults can be judged.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    MsgBox(QStringLiteral("The settings could not be read.\r\n/home/user/ZANFOR.INI: Permission denied"),
           style, QStringLiteral("Zanfor 1.0"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_MAIN(TestDarkTheme)
#include "tst_darktheme.moc"
