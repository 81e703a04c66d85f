#pragma once

#include "store/Init.h"
#include "store/LaunchList.h"

#include <QDialog>

struct Cycle;
class EmbossedLabel;
class QGroupBox;
class SettingsSnapshot;
class QLabel;
class QListView;
class QPushButton;

/// The launcher window. Launch is enabled, and is the default button, only while the
/// list form holds: from the moment the list takes the focus until Task Manager,
/// Cancel or Configure... takes it. The list's selection is remembered in the cycle's
/// gMainListIndex across those changes.
class frmMain final : public QDialog {
    Q_OBJECT
public:
    /// Built and loaded for cycle, which must outlive it.
    explicit frmMain(Cycle &cycle, QWidget *parent = nullptr);
    /// Built but not loaded, for a Zanfor to make while the settings are read or before
    /// it is asked for: Form_Load, when the launcher is asked for, reads the settings
    /// as a start does. A window whose cycle has ended (endCycle) may serve the next.
    struct Prepared {};
    explicit frmMain(Prepared, QWidget *parent = nullptr);
    void Form_Load(Cycle &cycle);
    /// As Form_Load, taking the settings from snapshot when the file is unchanged.
    void Form_Load(Cycle &cycle, SettingsSnapshot &snapshot);
    /// Lays the list's rows out now, while the window is hidden, so that showing it
    /// does not.
    void layOutListAhead();
    /// After the cycle's end, with the window hidden: it goes back to what a window
    /// made now would be (no control has had the focus, Task Manager is the default
    /// button, the list has no current row and shows its top, nothing of the cycle's
    /// settings component), keeping its native window, its backing store and the
    /// list's rows, which the next Form_Load takes when the file is unchanged.
    void endCycle();
    /// Whether the list holds what the last Form_Load loaded: false once the
    /// configuration dialog was opened, which changes it in place.
    bool listAsLoaded() const { return mListAsLoaded; }
    /// Whether the window's measures are still those of the screen and the desktop's
    /// text size now; a window laid out for others is made again.
    bool laidOutForScreen() const;
    void setVisible(bool visible) override;

    LaunchList &launchList() { return mLaunchList; }
    /// The run the window serves, from Form_Load on.
    const Cycle &cycle() const { return *mCycle; }
    Init &Init1() { return mInit1; }
    /// The selected row of lstMainLaunch, -1 when nothing is selected.
    int listIndex() const;

    /// The embossed banner and its tag word.
    EmbossedLabel *Label1 = nullptr;
    EmbossedLabel *Label3 = nullptr;
    QPushButton *cmdTaskMan = nullptr;
    QPushButton *cmdCancel = nullptr;
    QGroupBox *Frame3D1 = nullptr;
    QListView *lstMainLaunch = nullptr;
    QPushButton *cmdLaunch = nullptr;
    QPushButton *cmdListSetup = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *cmdHelp = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void buildLayout();
    void cmdButton_GotFocus();
    void lstMainLaunch_GotFocus();
    void lstMainLaunch_DblClick();
    void cmdLaunch_Click();
    void cmdListSetup_Click();
    void cmdHelp_Click();
    void cmdCancel_Click();
    void setListIndex(int index);

    LaunchList mLaunchList;
    Init mInit1;
    Cycle *mCycle = nullptr; // from Form_Load to endCycle
    bool mListAsLoaded = false;
    QSize mLaidOutSize;
};
