#pragma once

#include <QtGlobal>

#include <limits>
#include <string_view>
#include <vector>

/// The names of an INI file's sections or of a section's keys, to what each points
/// (a number the document gives). Names are compared case-insensitively for ASCII
/// letters; the document stores other names case-folded, so the same comparison
/// serves them. The first of a name wins.
///
/// Open addressing over 8-byte slots, so that the index of a long file stays in the
/// processor's cache; a slot holds a name's hash and what it points to, and the name
/// itself is asked of the document (nameOf: target -> name) when hashes agree.
class IniNameIndex final {
public:
    static std::size_t hash(std::string_view name);
    static bool equal(std::string_view a, std::string_view b);

    /// Where the name points, or -1.
    template <typename NameOf> qsizetype find(std::string_view name, const NameOf &nameOf) const;
    /// False when the name was there already; then *existing, if given, is where it points.
    template <typename NameOf>
    bool insertIfAbsent(std::string_view name, qsizetype target, const NameOf &nameOf,
                        qsizetype *existing = nullptr);
    /// Room for count names without growing.
    void reserve(std::size_t count);

private:
    static constexpr qint32 kFree = std::numeric_limits<qint32>::min();
    struct Slot {
        quint32 hash = 0;
        qint32 target = kFree;
    };
    void place(const Slot &slot);

    std::vector<Slot> mSlots;
    std::size_t mCount = 0;
};

template <typename NameOf> qsizetype IniNameIndex::find(std::string_view name, const NameOf &nameOf) const
{
    if (mSlots.empty())
        return -1;
    const auto wanted = static_cast<quint32>(hash(name));
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t i = wanted & mask;; i = (i + 1) & mask) {
        const Slot &slot = mSlots[i];
        if (slot.target == kFree)
            return -1;
        if (slot.hash == wanted && equal(nameOf(slot.target), name))
            return slot.target;
    }
}

template <typename NameOf>
bool IniNameIndex::insertIfAbsent(std::string_view name, qsizetype target, const NameOf &nameOf,
                                  qsizetype *existing)
{
    if ((mCount + 1) * 2 > mSlots.size())
        reserve(mCount + 1);
    const auto wanted = static_cast<quint32>(hash(name));
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t i = wanted & mask;; i = (i + 1) & mask) {
        Slot &slot = mSlots[i];
        if (slot.target == kFree) {
            slot = {wanted, static_cast<qint32>(target)};
            ++mCount;
            return true;
        }
        if (slot.hash == wanted && equal(nameOf(slot.target), name)) {
            if (existing)
                *existing = slot.target;
            return false;
        }
    }
}
