/*
 * Hashing and comparison both ignore ASCII case, so equal names start probing at the same slot.
 * The table size stays a power of two, which lets a mask pick the slot. It is kept at least twice
 * the name count, so a probe always reaches a free slot and ends.
 */
#include "store/IniNameIndex.h"

#include <cstdint>
#include <cstring>

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

} // namespace

// Setting bit 5 of every byte maps 'A'..'Z' onto 'a'..'z' (and some other bytes onto
// each other), so names equal but for ASCII case hash alike.
std::size_t IniNameIndex::hash(std::string_view name)
{
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ name.size();
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + i, 8);
        hash = (hash ^ (word | 0x2020202020202020ull)) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    std::uint64_t tail = 0;
    for (std::size_t shift = 0; i < name.size(); ++i, shift += 8)
        tail |= std::uint64_t(static_cast<unsigned char>(name[i]) | 0x20u) << shift;
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

bool IniNameIndex::equal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    if (a == b) // names are mostly spelled alike
        return true;
    // Stricter than the hash: '@' and '`' hash alike but differ here.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

void IniNameIndex::reserve(std::size_t count)
{
    std::size_t size = 16;
    while (size < count * 2)
        size *= 2;
    // Never shrinks: 8 names fit 16 slots, 9 need 32.
    if (size <= mSlots.size())
        return;
    std::vector<Slot> old(size);
    old.swap(mSlots);
    // place() counts every moved entry again.
    mCount = 0;
    for (const Slot &slot : old)
        if (slot.target != kFree)
            place(slot);
}

// Compares no names, so the caller must pass one not yet in the table; the stored hash is enough
// to move it.
void IniNameIndex::place(const Slot &slot)
{
    const std::size_t mask = mSlots.size() - 1;
    std::size_t i = slot.hash & mask;
    while (mSlots[i].target != kFree)
        i = (i + 1) & mask;
    mSlots[i] = slot;
    ++mCount;
}
