#include "tebik/preset/util/tagcodes.h"

#include <QByteArray>

#include <cstring>

namespace Tebik {

namespace {

constexpr TagCodeTable::Entries tagCodeEntries{{
    {1, "input"},
    {2, "output"},
    {3, "eq"},
    {4, "gain"},
    {5, "eqtype"},
    {6, "frequency"},
    {7, "quality"},
    {8, "active"},
    {9, "mute"},
    {10, "delay"},
    {11, "phase-inversion"},
    {12, "post-fir-delay"},
    {13, "filter"},
    {14, "characteristic"},
    {15, "order"},
    {16, "matrix"},
    {17, "name"},
    {18, "automixer"},
    {19, "phantom-power"},
    {20, "highpass"},
    {21, "attenuate"},
    {22, "auto-range"},
    {23, "sensitivity"},
    {24, "sensitivity-min"},
    {25, "sensitivity-max"},
    {26, "auto-mute"},
    {27, "open-mic-control"},
    {28, "time-to-rise"},
    {29, "time-to-fall"},
    {30, "activity-threshold"},
    {31, "mute-threshold"},
    {32, "time-to-rise-solo"},
    {33, "time-to-fall-solo"},
    {34, "activity-threshold-solo"},
    {35, "gain-inactive-mic"},
    {36, "threshold-inc-per-mic"},
    {37, "automixer-solo"},
    {38, "compressor"},
    {39, "threshold"},
    {40, "attack"},
    {41, "release"},
    {42, "hold-time"},
    {43, "ratio"},
    {44, "auto-gain-flag"},
    {45, "settings-lib-id"},
    {46, "group-id"},
    {47, "stereo-link"},
    {49, "bypass-delay"},
    {50, "bypass-eq"},
    {51, "colour"},
    {52, "inputtype"},
    {53, "analog-gain"},
    {54, "aes-gain"},
    {55, "ultimo-gain"},
    {56, "delay192"},
}};

static_assert(TagCodeTable::isUnique(tagCodeEntries), "tag codes and tags must be unique");

} // namespace

constexpr TagCodeTable tagCodeTable(tagCodeEntries);

std::uint8_t TagCodeTable::code(const QString &tag) const
{
    // Tags are ASCII; anything else cannot be in the table.
    const QByteArray key = tag.toLatin1();
    std::size_t lo = 0;
    std::size_t hi = entryCount;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const Entry &entry = mEntries[mByTag[mid]];
        const int c = std::strcmp(entry.tag, key.constData());
        if (c == 0)
            return key.size() == static_cast<int>(std::strlen(entry.tag)) ? entry.code : 0;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

QString TagCodeTable::tag(std::uint8_t code) const
{
    const int position = mByCode[code];
    return position < 0 ? QString() : QString::fromLatin1(mEntries[position].tag);
}

} // namespace Tebik
