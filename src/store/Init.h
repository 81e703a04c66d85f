#pragma once

#include "platform/FileReplacement.h"
#include "platform/Outcome.h"
#include "store/IniDocument.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

/// The private-profile file component: a file name, a section and a current key,
/// with read, write and delete on that key.
///
/// The file is parsed once and read from memory. Writes and deletes made between
/// beginSave() and commitSave() reach the disk as one replacement, applied to the
/// file as it is at beginSave(), so what another program changed meanwhile
/// survives. A write or delete outside such a save is saved at once on its own.
class Init final {
public:
    Init();
    Init(Init &&) noexcept;
    Init &operator=(Init &&) noexcept;
    ~Init();

    void setFileName(const QString &fileName);
    void setSection(const QString &section);
    void setKey(QStringView key);

    /// The current key's value; empty when the file, the section or the key is missing.
    QString read();
    Outcome write(const QString &value);
    Outcome write(int value);
    /// Deletes the current key.
    Outcome remove();

    /// Locks the file against other savers and re-reads it; reads see it from now on.
    Outcome beginSave();
    Outcome commitSave();

    /// The full path the file name resolves to.
    QString filePath() const;

private:
    Outcome saveAlone(const std::function<void(IniDocument &)> &change);
    IniDocument &document();

    QString mFileName;
    QString mSection;
    QString mKey;
    std::optional<IniDocument> mDocument; // the file as last read, with this save's changes
    std::unique_ptr<FileReplacement> mSaving;
};
