/*
 * Builds and takes down the surroundings of a dialog test: setUpCase first, then a load, then
 * openDialog, which dereferences the list and Init that the load creates.
 */
#include "support/ConfigureCase.h"

#include "core/Settings.h"
#include "ui/ADD.h"

#include <QTest>

void ConfigureCase::setUpCase()
{
    mCycle = Cycle{};
    mHome = std::make_unique<TestHome>();
    mDoubles = std::make_unique<Doubles>();
}

void ConfigureCase::tearDownCase()
{
    // The dialog was built over mCycle, the list and mInit, so it goes before them.
    mDialog.reset();
    frmAdd::unload();
    mInit.reset();
    mList.reset();
    mDoubles.reset();
    mHome.reset();
}

void ConfigureCase::load(const QByteArray &ini)
{
    mHome->writeIni(ini);
    loadAsItIs();
}

void ConfigureCase::loadAsItIs()
{
    mList = std::make_unique<LaunchList>();
    mInit = std::make_unique<Init>();
    LoadSettings(mCycle, *mInit, *mList);
}

frmConfigure &ConfigureCase::openDialog()
{
    mDialog = std::make_unique<frmConfigure>(mCycle, *mList, *mInit);
    mDialog->show();
    // QVERIFY cannot be used here, as its bare return does not fit a function returning a
    // reference.
    if (!QTest::qWaitForWindowActive(mDialog.get()))
        QTest::qFail("the dialog did not become active", __FILE__, __LINE__);
    return *mDialog;
}

QStringList ConfigureCase::descriptions() const
{
    QStringList all;
    for (int i = 0; i < mList->count(); ++i)
        all << mList->description(i);
    return all;
}
