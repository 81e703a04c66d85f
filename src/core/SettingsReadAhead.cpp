#include "core/SettingsReadAhead.h"

#include "store/Init.h"

#include <thread>
#include <utility>

struct SettingsReadAhead::Reader {
    std::optional<SettingsFileContents> read; // the thread's until it is joined
    std::thread thread;
};

SettingsReadAhead::SettingsReadAhead() = default;
SettingsReadAhead::SettingsReadAhead(SettingsReadAhead &&) noexcept = default;

// The read this one holds is waited for first: its thread writes into the reader,
// which may not go while it runs.
SettingsReadAhead &SettingsReadAhead::operator=(SettingsReadAhead &&other) noexcept
{
    if (this != &other) {
        (void)take();
        mReader = std::move(other.mReader);
    }
    return *this;
}

SettingsReadAhead::~SettingsReadAhead() { (void)take(); }

SettingsReadAhead SettingsReadAhead::start(std::function<void()> afterRead)
{
    SettingsReadAhead ahead;
    ahead.mReader = std::make_unique<Reader>();
    Reader *reader = ahead.mReader.get();
    reader->thread = std::thread([reader, afterRead = std::move(afterRead)] {
        Init init;
        SettingsFileContents read = readSettingsFile(init);
        if (afterRead)
            afterRead();
        reader->read = std::move(read);
    });
    return ahead;
}

std::optional<SettingsFileContents> SettingsReadAhead::take()
{
    if (!mReader)
        return std::nullopt;
    if (mReader->thread.joinable())
        mReader->thread.join();
    std::optional<SettingsFileContents> read = std::exchange(mReader->read, std::nullopt);
    if (read && read->readFailure)
        return std::nullopt;
    return read;
}
