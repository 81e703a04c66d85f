#pragma once

#include "core/Cycle.h"
#include "store/LaunchListEdits.h"
#include "ui/CommonDialog.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

/// The item editor: shows an item in three boxes and closes with OK once the item
/// passes its check, or with Cancel. There is at most one, created on first use
/// (hidden, when a help request creates it for its CMDialog1) and destroyed when it
/// closes, so each use starts from its layout.
class frmAdd final : public QDialog {
    Q_OBJECT
public:
    /// The editor of cycle, created hidden if it does not exist.
    static frmAdd &form(Cycle &cycle);
    /// Destroys the editor now, if it exists.
    static void unload();

    /// The item in the boxes.
    void setItem(const LaunchItem &item);
    LaunchItem item() const;
    /// What OK asks of the item before the editor closes with it; without one, OK
    /// does nothing.
    using ItemCheck = std::function<std::optional<ItemRefusal>(const LaunchItem &)>;
    void setItemCheck(ItemCheck check);

    std::array<QLabel *, 3> Label1{};
    QLineEdit *txtDesc = nullptr;
    QLineEdit *txtFilename = nullptr;
    QLineEdit *txtDir = nullptr;
    std::array<QPushButton *, 4> cmdWhat{}; ///< OK, Cancel, Browse..., Help
    CommonDialog CMDialog1;
    qint16 mCtrlDown = kFalse;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    explicit frmAdd(QWidget *parent = nullptr);
    void cmdWhat_Click(int index);
    void CommitItem();
    void BrowseForProgram();
    void txtDir_Change();
    void refuse(const QString &message, QLineEdit *field);
    bool takeDroppedFile(QLineEdit *box, QEvent *event);
    void takeProgram(const QString &path);
    static bool isDesktopEntryPath(const QString &path);

    ItemCheck mCheck;
    Cycle *mCycle = nullptr; // the one form() was last asked for
};
