#include "store/Init.h"

#include "platform/ProfilePath.h"

#include <QFile>

#include <algorithm>

Init::Init() = default;
Init::Init(Init &&) noexcept = default;
Init &Init::operator=(Init &&) noexcept = default;
Init::~Init() = default;

void Init::setFileName(const QString &fileName)
{
    mFileName = fileName;
    mDocument.reset();
}

void Init::setSection(const QString &section) { mSection = section; }

// Copied into the same buffer each time: a load or save names thousands of keys.
void Init::setKey(QStringView key)
{
    mKey.resize(key.size());
    std::copy(key.begin(), key.end(), mKey.begin());
}

QString Init::filePath() const { return mFileName.contains(u'/') ? mFileName : profileFilePath(mFileName); }

IniDocument &Init::document()
{
    if (!mDocument) {
        // An unreadable file reads like a missing one; a save reports the reason.
        QFile file(filePath());
        mDocument = IniDocument::parse(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return *mDocument;
}

QString Init::read() { return document().value(mSection, mKey).value_or(QString()); }

Outcome Init::write(const QString &value)
{
    if (!mSaving)
        return saveAlone([&](IniDocument &doc) { doc.set(mSection, mKey, value); });
    mDocument->set(mSection, mKey, value);
    return Outcome::success();
}

Outcome Init::write(int value) { return write(QString::number(value)); }

Outcome Init::remove()
{
    if (!mSaving)
        return saveAlone([&](IniDocument &doc) { doc.remove(mSection, mKey); });
    mDocument->remove(mSection, mKey);
    return Outcome::success();
}

Outcome Init::saveAlone(const std::function<void(IniDocument &)> &change)
{
    if (const Outcome begun = beginSave(); !begun)
        return begun;
    change(*mDocument);
    return commitSave();
}

Outcome Init::beginSave()
{
    auto saving = std::make_unique<FileReplacement>();
    if (const Outcome begun = saving->begin(filePath()); !begun)
        return begun;
    mDocument = IniDocument::parse(saving->currentBytes());
    mSaving = std::move(saving);
    return Outcome::success();
}

Outcome Init::commitSave()
{
    if (!mSaving)
        return Outcome::success();
    std::unique_ptr<FileReplacement> saving = std::move(mSaving);
    if (!mDocument->isChanged())
        return Outcome::success();
    const Outcome committed = saving->commit(mDocument->serialize());
    // On success the document with its changes is what the file now holds; on
    // failure the file is unchanged, and so must memory be.
    if (!committed)
        mDocument = IniDocument::parse(saving->currentBytes());
    return committed;
}
