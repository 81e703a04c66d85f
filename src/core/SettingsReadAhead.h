#pragma once

#include "store/Init.h"
#include "store/SettingsFile.h"

#include <memory>
#include <optional>

/// The settings file read on a thread of its own, for a start whose window wants the
/// list only once the toolkit is up, which takes longer: the two overlap.
class SettingsReadAhead final {
public:
    /// What was read: the file's component, as read, and its contents.
    struct Read {
        Init init;
        SettingsFileContents contents;
    };

    /// Nothing read (for a start that reads as it goes).
    SettingsReadAhead();
    /// Starts reading now.
    static SettingsReadAhead start();
    SettingsReadAhead(SettingsReadAhead &&) noexcept;
    /// Waits for the read this one held, which is dropped.
    SettingsReadAhead &operator=(SettingsReadAhead &&) noexcept;
    ~SettingsReadAhead();

    /// Waits for the read, and gives it once; nullopt when none was started or the
    /// file could not be read (it is read again where that can be said).
    std::optional<Read> take();

private:
    struct Reader;
    std::unique_ptr<Reader> mReader;
};
