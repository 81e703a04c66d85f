#include "ui/MessageBoxWindow.h"

#include "platform/base/Base.h"
#include "ui/SystemColours.h"
#include "ui/WindowActivation.h"
#include "ui/WindowSetup.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// A box is centred by its frame as every window of ours, not by its client over the
// one it is over: its size is known only once it has laid itself out, as it is shown,
// and the place is given before the map. It gives the window it was over the keyboard
// back when it closes.
class MessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    void done(int result) override
    {
        closeGivingParentFocus(this, [this, result] { QMessageBox::done(result); });
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        centreOnScreen(this);
    }
};

int showMessageBox(const QString &text, int style, const QString &title)
{
    MessageBox box(QApplication::activeWindow());
    takeFocusWithoutWindowManager(&box);
    // A box is a window of its own and inherits no colours from the one it is over.
    box.setPalette(classicPalette());
    box.setWindowTitle(title);
    // The old boxes broke lines at CR LF; Qt's plain text wants a bare LF.
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.setTextFormat(Qt::PlainText);
    const bool yesNo = (style & 7) == 4;
    box.setIcon((style & 0x70) == 16   ? QMessageBox::Critical
                : (style & 0x70) == 48 ? QMessageBox::Warning
                : (style & 0x70) == 32 ? QMessageBox::Question
                : (style & 0x70) == 64 ? QMessageBox::Information
                                       : QMessageBox::NoIcon);
    if (yesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    box.exec();
    if (!yesNo)
        return IDOK;
    return box.clickedButton() == box.button(QMessageBox::Yes) ? IDYES : IDNO;
}

} // namespace

void useMessageBoxWindows() { presentMessageBoxesWith(showMessageBox); }
