#pragma once

#include "core/Cycle.h"
#include "store/Init.h"
#include "store/LaunchList.h"
#include "support/Doubles.h"
#include "support/TestHome.h"
#include "ui/CONFIG.h"

#include <QObject>

#include <memory>

/// What the configuration dialog and item editor tests share: a fresh home with a
/// settings file, the launch list loaded from it as at start-up, the doubles, and
/// the dialog over them.
class ConfigureCase : public QObject {
protected:
    void setUpCase();
    void tearDownCase();
    /// Writes the settings file and loads it, as the launcher window does at start.
    void load(const QByteArray &ini);
    /// Loads whatever the settings file's place holds.
    void loadAsItIs();
    /// Opens the configuration dialog on the loaded list.
    frmConfigure &openDialog();
    QStringList descriptions() const;

    /// The run the windows under test belong to.
    Cycle mCycle;
    std::unique_ptr<TestHome> mHome;
    std::unique_ptr<Doubles> mDoubles;
    std::unique_ptr<LaunchList> mList;
    std::unique_ptr<Init> mInit;
    std::unique_ptr<frmConfigure> mDialog;
};
