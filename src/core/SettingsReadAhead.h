#pragma once

#include "store/SettingsFile.h"

#include <functional>
#include <memory>
#include <optional>

/// The settings file read on a thread of its own, for a start whose window wants the
/// list only once the toolkit is up, which takes longer: the two overlap.
class SettingsReadAhead final {
public:
    /// Nothing read (for a start that reads as it goes).
    SettingsReadAhead();
    /// Starts reading this process's ZANFOR.INI now. afterRead, when given, runs on the
    /// reading thread once the file is read and before the read may be taken: a change
    /// of the file made there is, for certain, one the read did not see.
    static SettingsReadAhead start(std::function<void()> afterRead = {});
    SettingsReadAhead(SettingsReadAhead &&) noexcept;
    /// Waits for the read this one held, which is dropped.
    SettingsReadAhead &operator=(SettingsReadAhead &&) noexcept;
    ~SettingsReadAhead();

    /// Waits for the read, and gives it once; nullopt when none was started or the
    /// file could not be read (it is read again where that can be said).
    std::optional<SettingsFileContents> take();

private:
    struct Reader;
    std::unique_ptr<Reader> mReader;
};
