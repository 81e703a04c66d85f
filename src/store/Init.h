#pragma once

#include "platform/base/Base.h"
#include "platform/files/Files.h"
#include "store/IniDocument.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

/// The private-profile file component: a file name, a section and a current key,
/// with read, write and delete on that key.
///
/// The file is read once, when it is first needed, and read from memory after that.
/// A file that exists but cannot be read is never saved over: what was not read
/// would be lost. Writes and deletes made between beginSave() and commitSave()
/// reach the disk as one replacement, applied to the file as it is at beginSave(),
/// so what another program changed meanwhile survives. A write or delete outside
/// such a save is saved at once on its own.
class Init final {
public:
    Init();
    Init(Init &&) noexcept;
    Init &operator=(Init &&) noexcept;
    ~Init();

    void setFileName(const QString &fileName);
    void setSection(const QString &section);
    /// Whose file a bare file name names: the asker's environment gives the folder.
    /// This process's own unless set.
    void setEnvironment(AskerEnvironment environment);
    void setKey(QStringView key);

    /// The current key's value; empty when the file, the section or the key is missing.
    QString read();
    /// The current key's value as written, even when empty; nullopt when the file,
    /// the section or the key is missing.
    std::optional<QString> find();
    /// The values of the keys prefix1, prefix2, ... as IniDocument::numberedValues reads them.
    std::vector<QString> readNumbered(std::string_view prefix, int maxCount);
    Outcome write(const QString &value);
    Outcome write(int value);
    /// Deletes the current key.
    Outcome remove();

    /// Locks the file against other savers and takes it as it is now (read again only
    /// when it changed since it was last read or saved); reads see it from now on.
    Outcome beginSave();
    Outcome commitSave();

    /// Why the file could not be read, with its path, when it exists but could not
    /// be; nullopt when it was read or is missing.
    const std::optional<QString> &readFailure();

    /// The full path the file name resolves to.
    QString filePath() const;
    /// The identity of the file as it was read (the default one when it is missing).
    const FileIdentity &readIdentity();

private:
    Outcome saveAlone(const std::function<void(IniDocument &)> &change);
    IniDocument &document();

    QString mFileName;
    AskerEnvironment mEnvironment;
    QString mSection;
    QString mKey;
    // Matches no file on disk.
    static constexpr FileIdentity kUnknownIdentity{0, 0, -2, 0};

    std::optional<IniDocument> mDocument; // the file as last read or saved, and a save's changes
    FileIdentity mIdentity;               // of the file mDocument was read from or saved to
    std::optional<QString> mReadFailure;
    std::unique_ptr<FileReplacement> mSaving;
    bool mSaveChanged = false;
};
