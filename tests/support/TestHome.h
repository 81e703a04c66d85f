#pragma once

#include <QString>
#include <QTemporaryDir>

/// A throw-away home for one test: HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR point
/// into a fresh folder, so no test ever touches the user's own files.
class TestHome final {
public:
    TestHome();
    QString path() const { return mDir.path(); }
    QString configFolder() const { return mDir.path() + QStringLiteral("/.config/zanfor"); }
    QString iniPath() const { return configFolder() + QStringLiteral("/ZANFOR.INI"); }

    void writeIni(const QByteArray &bytes) const;
    QByteArray readIni() const;
    /// Names in the settings folder, sorted, to find stray files.
    QStringList configFolderEntries() const;

private:
    QTemporaryDir mDir;
};
