#include "tebik/binpreset/livecommandcodes.h"

#include "testutil.h"

using namespace Tebik;

TEST(TagCodeLookup, BothDirections)
{
    const struct
    {
        const char *tag;
        quint8 code;
    } cases[] = {{"gain", 4}, {"delay192", 56}, {"stereo-link", 47}, {"bypass-delay", 49}, {"input", 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(lookupNameTable(QString::fromLatin1(c.tag)), c.code) << c.tag;
        EXPECT_EQ(tagForCode(c.code), QString::fromLatin1(c.tag));
    }
    EXPECT_EQ(lookupNameTable(QStringLiteral("solo")), 0);
    EXPECT_EQ(lookupNameTable(QString()), 0);
    EXPECT_EQ(lookupNameTable(QStringLiteral("Gain")), 0);
    for (const int unassigned : {0, 48, 57, 255})
        EXPECT_TRUE(tagForCode(quint8(unassigned)).isEmpty()) << unassigned;
}

namespace {
RoutingItem cell(bool active, bool exclude, double gain, double delay)
{
    RoutingItem item;
    item.active = active;
    item.exclude = exclude;
    item.gain = gain;
    item.delay = delay;
    return item;
}
} // namespace

TEST(TagCodeRoutingCell, PacksGainDelayAndFlags)
{
    const struct
    {
        RoutingItem item;
        quint16 expected;
    } cases[] = {
        {cell(true, false, -6.0, 0.002), quint16(57 | (2 << 6) | 0x8000)},
        {cell(false, false, -6.0, 0.002), quint16(57 | (2 << 6))},
        {cell(true, true, 0.0, 0.002), quint16(63 | (511 << 6) | 0x8000)},
        {cell(false, true, -63.0, 0.4), quint16(511 << 6)},
        {cell(false, false, -62.5, 0.0105), quint16(0 | (10 << 6))},
        {cell(false, false, 0.0, 0.510), quint16(63 | (510 << 6))},
        // Out of range: held at the ends instead of wrapping into another gain or the excluded marker.
        {cell(false, false, -80.0, 0.0), quint16(0)},
        {cell(false, false, 6.0, 0.0), quint16(63)},
        {cell(false, false, -63.0, 0.511), quint16(510 << 6)},
        {cell(false, false, -63.0, 2.0), quint16(510 << 6)},
        {cell(false, false, -63.0, -0.001), quint16(0)},
    };
    for (const auto &c : cases) {
        quint16 word = 0;
        packRoutingCell(word, c.item);
        EXPECT_EQ(word, c.expected) << c.item.gain << " dB " << c.item.delay << " s";
    }
}

TEST(TagCodeRoutingCell, ClearsBit15ForInactiveCell)
{
    quint16 word = 0x8000;
    packRoutingCell(word, cell(false, false, -63.0, 0.0));
    EXPECT_EQ(word, 0);
}
