#include "store/Init.h"

#include "platform/files/Files.h"

#include <QDir>

#include <algorithm>

Init::Init() = default;
Init::Init(Init &&) noexcept = default;
Init &Init::operator=(Init &&) noexcept = default;
Init::~Init() = default;

void Init::setFileName(const QString &fileName)
{
    mFileName = fileName;
    mDocument.reset();
    mIdentity = {};
    mReadFailure.reset();
}

void Init::setSection(const QString &section) { mSection = section; }

void Init::setEnvironment(AskerEnvironment environment) { mEnvironment = std::move(environment); }

// Copied into the same buffer each time: a load or save names thousands of keys.
void Init::setKey(QStringView key)
{
    if (mKey.size() != key.size())
        mKey.resize(key.size());
    std::copy(key.begin(), key.end(), mKey.begin());
}

QString Init::filePath() const
{
    return mFileName.contains(u'/') ? mFileName : profileFilePath(mFileName, mEnvironment);
}

IniDocument &Init::document()
{
    if (!mDocument) {
        const QString path = filePath();
        FileRead file = readRegularFile(path, FileReplacement::kMaxBytes);
        if (file.status == FileRead::Status::Failed)
            mReadFailure = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.reason);
        mIdentity = file.identity;
        mDocument = IniDocument::parse(std::move(file.bytes)); // an unread file reads like a missing one
    }
    return *mDocument;
}

const FileIdentity &Init::readIdentity()
{
    document();
    return mIdentity;
}

const std::optional<QString> &Init::readFailure()
{
    document();
    return mReadFailure;
}

QString Init::read() { return find().value_or(QString()); }

std::optional<QString> Init::find() { return document().value(mSection, mKey); }

std::vector<QString> Init::readNumbered(std::string_view prefix, int maxCount)
{
    return document().numberedValues(mSection, prefix, maxCount);
}

Outcome Init::write(const QString &value)
{
    if (!mSaving)
        return saveAlone([&](IniDocument &doc) { doc.set(mSection, mKey, value); });
    mDocument->set(mSection, mKey, value);
    mSaveChanged = true;
    return Outcome::success();
}

Outcome Init::write(int value) { return write(QString::number(value)); }

Outcome Init::remove()
{
    if (!mSaving)
        return saveAlone([&](IniDocument &doc) { doc.remove(mSection, mKey); });
    mDocument->remove(mSection, mKey);
    mSaveChanged = true;
    return Outcome::success();
}

Outcome Init::saveAlone(const std::function<void(IniDocument &)> &change)
{
    if (const Outcome begun = beginSave(); !begun)
        return begun;
    change(*mDocument);
    mSaveChanged = true;
    return commitSave();
}

Outcome Init::beginSave()
{
    if (readFailure())
        return Outcome::failure(*mReadFailure + QStringLiteral(" (not saved over, since it was not read)"));
    auto saving = std::make_unique<FileReplacement>();
    if (const Outcome begun = saving->begin(filePath()); !begun)
        return begun;
    // What memory holds is what the file holds unless the file changed since; then
    // the save applies its changes to the file as it is now.
    if (saving->currentIdentity() != mIdentity) {
        QByteArray bytes;
        if (const Outcome read = saving->readCurrent(bytes); !read)
            return read;
        mDocument = IniDocument::parse(std::move(bytes));
        mIdentity = saving->currentIdentity();
    }
    mSaveChanged = false;
    mSaving = std::move(saving);
    return Outcome::success();
}

Outcome Init::commitSave()
{
    if (!mSaving)
        return Outcome::success();
    const std::unique_ptr<FileReplacement> saving = std::move(mSaving);
    if (!mSaveChanged)
        return Outcome::success();
    const Outcome committed = saving->commit(mDocument->serialize());
    if (committed) {
        mIdentity = saving->currentIdentity();
        return committed;
    }
    // The file is as it was, and so memory must be: the changes are dropped by
    // reading the file again as the save found it.
    QByteArray bytes;
    if (saving->readCurrent(bytes).ok) {
        mDocument = IniDocument::parse(std::move(bytes));
        mIdentity = saving->currentIdentity();
    } else {
        mDocument = IniDocument::parse({});
        mIdentity = kUnknownIdentity; // the next save reads the file again
    }
    return committed;
}
