#pragma once

#include <utility>

/// A file descriptor that is closed with its owner; -1 holds none.
class UniqueDescriptor final {
public:
    UniqueDescriptor() = default;
    explicit UniqueDescriptor(int fd) : mFd(fd) {}
    UniqueDescriptor(UniqueDescriptor &&other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
    UniqueDescriptor &operator=(UniqueDescriptor &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.mFd, -1));
        return *this;
    }
    UniqueDescriptor(const UniqueDescriptor &) = delete;
    UniqueDescriptor &operator=(const UniqueDescriptor &) = delete;
    ~UniqueDescriptor() { reset(); }

    int get() const { return mFd; }
    /// Gives up the one held, now the caller's to close.
    [[nodiscard]] int release() { return std::exchange(mFd, -1); }
    /// Closes the one held, then holds fd.
    void reset(int fd = -1);

private:
    int mFd = -1;
};
