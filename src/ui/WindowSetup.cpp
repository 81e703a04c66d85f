#include "ui/WindowSetup.h"

#include "platform/launch/Launch.h"
#include "ui/Accessibility.h"
#include "ui/FrameCentring.h"
#include "ui/KeptPushButton.h"
#include "ui/KeptRowDelegate.h"
#include "ui/SystemColours.h"
#include "ui/Twips.h"
#include "ui/UniformListView.h"
#include "ui/WindowActivation.h"

#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {
const char *const kHelpContext = "zanforHelpContext";
}

namespace {

// F1 opens help at the topic of the control that has the focus, in every window.
class HelpKey final : public QObject {
public:
    HelpKey(QWidget *window, AskerOf askerOf) : QObject(window), mWindow(window), mAskerOf(std::move(askerOf))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        const QWidget *focus = mWindow->focusWidget();
        const int context = focus ? focus->property(kHelpContext).toInt() : 0;
        ShowHelp(QStringLiteral("ZANFOR.HLP"), context, QStringLiteral("Zanfor Help"), mAskerOf());
        return true;
    }

private:
    QWidget *mWindow;
    AskerOf mAskerOf;
};

} // namespace

const QIcon &zanforIcon()
{
    // Made once from data compiled in: reading it as a file, even with its format
    // named, starts the image reader and its plugin search, over a millisecond of
    // every start.
#include "zanfor.xpm"
    static const QIcon icon{QPixmap(zanfor_xpm)};
    return icon;
}

QFont sansSerif(double points, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points * layoutScale());
    font.setBold(bold);
    return font;
}

void setUpWindow(QDialog *window, int widthTwips, int heightTwips, AskerOf askerOf)
{
    // The layouts were made for this font and size; the desktop's larger default
    // would not fit the captions into their boxes.
    window->setFont(sansSerif(8.25));
    window->setFixedSize(twips(widthTwips), twips(heightTwips));
    // Its own colours, not the desktop theme's: the grey fill is fixed, and a dark
    // theme's light text on it would not be readable.
    window->setPalette(classicPalette());
    window->setAutoFillBackground(true);
    window->setWindowIcon(zanforIcon());
    window->setSizeGripEnabled(false);
    // A fixed layout: no maximise box. A parentless window (the launcher) may be minimised.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (!window->parentWidget())
        flags |= Qt::WindowMinimizeButtonHint;
    window->setWindowFlags(flags);
    window->installEventFilter(new HelpKey(window, std::move(askerOf)));
    takeFocusWithoutWindowManager(window);
}

void centreOnScreen(QWidget *window) { centreFrameOnScreen(window); }

QPushButton *commandButton(QWidget *parent, const QString &caption, const QRect &place, int helpContext)
{
    auto *button = new KeptPushButton(caption, parent);
    button->setGeometry(place);
    button->setAutoDefault(true);
    setHelpContext(button, helpContext);
    return button;
}

namespace {

class LayoutCheckBox final : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace

QCheckBox *checkBox(QWidget *parent, const QString &caption, const QRect &place, int helpContext)
{
    auto *box = new LayoutCheckBox(caption, parent);
    box->setGeometry(place);
    setHelpContext(box, helpContext);
    return box;
}

namespace {

// A list with no selection may still have a current row that is not selected (the
// toolkit makes the first row current when the list takes the focus, or when rows
// come into an empty list): then Home and Up find the current row already there and
// select nothing, and Down skips to the second row. As in any list box, the first
// key selects: Home, Up, Down and Page Up the first row, End and Page Down the last.
class FirstSelectionKeys final : public QObject {
public:
    explicit FirstSelectionKeys(QListView *list) : QObject(list), mList(list)
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        const int rows = mList->model() ? mList->model()->rowCount() : 0;
        if (rows == 0 || key->modifiers() != Qt::NoModifier || listBoxIndex(mList) >= 0)
            return false;
        int row = -1;
        switch (key->key()) {
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
            row = 0;
            break;
        case Qt::Key_End:
        case Qt::Key_PageDown:
            row = rows - 1;
            break;
        default:
            return false;
        }
        mList->setCurrentIndex(mList->model()->index(row, 0));
        return true;
    }

private:
    QListView *mList;
};

} // namespace

QListView *listBox(QWidget *parent, QAbstractItemModel *model, const QRect &place, int helpContext)
{
    auto *list = new UniformListView(parent);
    list->setItemDelegate(new KeptRowDelegate(list));
    new FirstSelectionKeys(list);
    announceCurrentItemOnFocus(list);
    list->setGeometry(place);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setModel(model);
    setHelpContext(list, helpContext);
    return list;
}

int listBoxIndex(const QListView *list)
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void setHelpContext(QWidget *control, int context) { control->setProperty(kHelpContext, context); }
