#include "core/SettingsReadAhead.h"

#include <thread>
#include <utility>

struct SettingsReadAhead::Reader {
    std::optional<Read> read; // the thread's until it is joined
    std::thread thread;
};

SettingsReadAhead::SettingsReadAhead() = default;
SettingsReadAhead::SettingsReadAhead(SettingsReadAhead &&) noexcept = default;

// The reader replaced is joined first: a std::thread destroyed unjoined ends the program.
SettingsReadAhead &SettingsReadAhead::operator=(SettingsReadAhead &&other) noexcept
{
    if (this != &other) {
        (void)take();
        mReader = std::move(other.mReader);
    }
    return *this;
}

SettingsReadAhead::~SettingsReadAhead() { (void)take(); }

SettingsReadAhead SettingsReadAhead::start()
{
    SettingsReadAhead ahead;
    ahead.mReader = std::make_unique<Reader>();
    Reader *reader = ahead.mReader.get();
    reader->thread = std::thread([reader] {
        Read read;
        read.contents = readSettingsFile(read.init);
        (void)read.init.readIdentity(); // taken now, while the file is as it was read
        reader->read = std::move(read);
    });
    return ahead;
}

std::optional<SettingsReadAhead::Read> SettingsReadAhead::take()
{
    if (!mReader)
        return std::nullopt;
    if (mReader->thread.joinable())
        mReader->thread.join();
    std::optional<Read> read = std::exchange(mReader->read, std::nullopt);
    if (read && read->contents.loaded.readFailure)
        return std::nullopt;
    return read;
}
