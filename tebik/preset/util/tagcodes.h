#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace Tebik {

/*!
 * Fixed two-way table between preset tree tags and the one-byte codes under
 * which live commands, custom-control values and the simulated devices carry
 * them. Constant-initialised (no start-up order issue), read-only, thread-safe.
 */
class TagCodeTable
{
public:
    struct Entry
    {
        std::uint8_t code;
        const char *tag;
    };
    static constexpr std::size_t entryCount = 55;
    using Entries = std::array<Entry, entryCount>;

    constexpr explicit TagCodeTable(const Entries &entries)
        : mEntries(entries)
        , mByCode(indexByCode(entries))
        , mByTag(indexByTag(entries))
    {
    }

    //! The code of \a tag; 0 when the tag is not in the table.
    std::uint8_t code(const QString &tag) const;
    //! The tag of \a code; an empty string when the code is not in the table.
    QString tag(std::uint8_t code) const;

    //! All entries, ascending by code.
    constexpr const Entries &entries() const { return mEntries; }
    constexpr std::size_t size() const { return entryCount; }

    static constexpr bool isUnique(const Entries &entries)
    {
        for (std::size_t i = 0; i < entryCount; ++i) {
            if (entries[i].code == 0)
                return false;
            for (std::size_t j = i + 1; j < entryCount; ++j) {
                if (entries[i].code == entries[j].code || compare(entries[i].tag, entries[j].tag) == 0)
                    return false;
            }
        }
        return true;
    }

private:
    static constexpr int compare(const char *a, const char *b)
    {
        while (*a != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
    }

    using CodeIndex = std::array<std::int8_t, 256>;
    using TagIndex = std::array<std::uint8_t, entryCount>;

    static constexpr CodeIndex indexByCode(const Entries &entries)
    {
        CodeIndex index{};
        for (auto &slot : index)
            slot = -1;
        for (std::size_t i = 0; i < entryCount; ++i)
            index[entries[i].code] = static_cast<std::int8_t>(i);
        return index;
    }

    // Entry positions sorted by tag, for binary search.
    static constexpr TagIndex indexByTag(const Entries &entries)
    {
        TagIndex index{};
        for (std::size_t i = 0; i < entryCount; ++i)
            index[i] = static_cast<std::uint8_t>(i);
        for (std::size_t i = 1; i < entryCount; ++i) {
            for (std::size_t j = i; j > 0 && compare(entries[index[j - 1]].tag, entries[index[j]].tag) > 0; --j) {
                const std::uint8_t t = index[j];
                index[j] = index[j - 1];
                index[j - 1] = t;
            }
        }
        return index;
    }

    Entries mEntries;
    CodeIndex mByCode;
    TagIndex mByTag;
};

//! The one table of tag codes (55 entries, code 48 unused).
extern const TagCodeTable tagCodeTable;

} // namespace Tebik
