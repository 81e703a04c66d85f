#pragma once

#include <QDialog>

#include <array>

struct Cycle;
class Init;
class LaunchList;
class QCheckBox;
class QFrame;
class QLabel;
class QListView;
class QPushButton;

/// The configuration dialog: adds, changes and deletes launch items in place and
/// switches Confirm Deletes. Only OK (also Enter and Esc) saves; closing the window
/// any other way keeps the changes in memory only.
class frmConfigure final : public QDialog {
    Q_OBJECT
public:
    frmConfigure(Cycle &cycle, LaunchList &launchList, Init &Init1, QWidget *parent = nullptr);

    /// The selected entry of lstLaunchList, -1 when none.
    int listIndex() const;

    QListView *lstLaunchList = nullptr;
    QLabel *Label1 = nullptr;
    std::array<QPushButton *, 2> cmdChoice{};   ///< OK, Help
    std::array<QPushButton *, 3> cmdLLAction{}; ///< Add..., Change, Delete
    QCheckBox *chkConfDeletes = nullptr;
    QFrame *Line1 = nullptr;
    qint16 mConfirmDeletesAtOpen = 0;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void done(int result) override;

private:
    void Form_Load();
    void Form_Activate();
    void lstLaunchList_Click();
    void chkConfDeletes_Click();
    void cmdLLAction_Click(int index);
    void cmdChoice_Click(int index);
    void showEditor(int editIndex);
    void deleteSelectedItem();
    void selectEntry(int index);

    Cycle &mCycle;
    LaunchList &mLaunchList; // lstLaunchList shows it
    Init &mInit1;
};
