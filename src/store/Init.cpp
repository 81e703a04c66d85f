#include "store/Init.h"

#include "platform/ProfilePath.h"

#include <QFile>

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

void Init::setKey(const QString &key) { mKey = key; }

QString Init::filePath() const
{
    return mFileName.contains(u'/') ? mFileName : profileFilePath(mFileName);
}

const IniDocument &Init::document()
{
    if (!mDocument) {
        // An unreadable file reads like a missing one; a save reports the reason.
        QFile file(filePath());
        mDocument = IniDocument::parse(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return *mDocument;
}

QString Init::read()
{
    if (const auto pending = mPending.lookup(mSection, mKey))
        return pending->value_or(QString());
    return document().value(mSection, mKey).value_or(QString());
}

Outcome Init::write(const QString &value)
{
    mPending.set(mSection, mKey, value);
    return mSaving ? Outcome::success() : applyAlone();
}

Outcome Init::write(int value) { return write(QString::number(value)); }

Outcome Init::remove()
{
    mPending.remove(mSection, mKey);
    return mSaving ? Outcome::success() : applyAlone();
}

Outcome Init::applyAlone()
{
    IniChanges change = std::move(mPending);
    mPending.clear();
    if (const Outcome begun = beginSave(); !begun)
        return begun;
    mPending = std::move(change);
    return commitSave();
}

Outcome Init::beginSave()
{
    mPending.clear();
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
    if (mPending.isEmpty()) {
        saving->abandon();
        return Outcome::success();
    }
    const QByteArray bytes = mDocument->bytesWith(mPending);
    mPending.clear();
    const Outcome committed = saving->commit(bytes);
    // On success memory now matches the file; on failure the file is unchanged, so
    // memory goes back to the file as read.
    mDocument = IniDocument::parse(committed ? bytes : saving->currentBytes());
    return committed;
}

void Init::abandonSave()
{
    mPending.clear();
    mSaving.reset();
}
