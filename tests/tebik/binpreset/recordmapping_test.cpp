/*
 * Tests the functions that copy filter, EQ and limiter items between a preset tree and fixed
 * binary records. The fixture builds item descriptions and a 256-byte image; view() lays a typed
 * record over the image, the write functions fill it from an item, and the read functions load it
 * into a fresh item that is compared with the first. Flag bits decide whether a record counts, and
 * the readers differ in how they react: a single EQ throws, a limiter is left alone, and a bad
 * band inside a limiter is skipped.
 */
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/genericbinaryfile.h"
#include "tebik/binpreset/recordmapping.h"
#include "tebik/preset/tree/treeitem.h"

#include "testutil.h"

#include <memory>
#include <vector>

using namespace Tebik;

namespace {

// A small family of item descriptions with the tags the shared records carry.
class MapperRecords : public ::testing::Test
{
protected:
    MapperRecords()
        : image(256)
        , header(image.header())
    {
        auto *eqtype = number("eqtype", QMetaType::Int, 1.0, 0.0, 2);
        // The stored number is value * factor + offset, so a gain of -4.5 becomes -45 + 1000 =
        // 955, which keeps negative gains positive in the record.
        auto *gain = number("gain", QMetaType::Double, 10.0, 1000.0, 0.0);
        auto *frequency = number("frequency", QMetaType::Double, 1.0, 0.0, 1000.0);
        auto *quality = number("quality", QMetaType::Double, 1000.0, 0.0, 0.7);
        auto *active = flag("active");
        auto *special = flag("is-special");
        auto *note = number("note", QMetaType::Int, 1.0, 0.0, 0);

        // The three variants share the tag but differ in children: plainEq lacks is-special, and
        // annotatedEq has a note for which the record has no field.
        eq = describe("eq", {eqtype, gain, frequency, quality, active, special});
        plainEq = describe("eq", {eqtype, gain, frequency, quality, active});
        annotatedEq = describe("eq", {eqtype, gain, frequency, quality, active, note});

        auto *filtertype = number("filtertype", QMetaType::Int, 1.0, 0.0, 0);
        auto *characteristic = number("characteristic", QMetaType::Int, 1.0, 0.0, 1);
        auto *order = number("order", QMetaType::Int, 1.0, 0.0, 4);
        auto *maxOrder = number("max-order", QMetaType::Int, 1.0, 0.0, 8);
        filter = describe("filter", {filtertype, characteristic, order, frequency, active, special, maxOrder});

        auto *attack = number("attack-rate", QMetaType::Double, 10.0, 0.0, 1.5);
        auto *timeconstant = number("timeconstant", QMetaType::Double, 10.0, 0.0, 2.5);
        auto *release = number("release-rate", QMetaType::Double, 1.0, 0.0, 30.0);
        auto *threshold = number("powerthreshold", QMetaType::Double, 1.0, 0.0, 500.0);
        auto *lookahead = flag("lookahead");
        // The tag chooses the kind written to the record, so peaklimiter, rmslimiter and
        // cliplimiter must keep these spellings.
        peak = describe("peaklimiter", {attack, release, threshold, active, lookahead});
        rms = describe("rmslimiter", {timeconstant, release, threshold, active});
        other = describe("cliplimiter", {timeconstant, release, threshold, active});
        bandPeak = describe("band-peaklimiter", {attack, release, threshold, active, lookahead}, eq);
        bandRms = describe("band-rmslimiter", {timeconstant, release, threshold, active}, eq);
        channel = describe("output", {}, nullptr);
        channel->addChild(filter, 0, 8);
    }

    // The fixture owns every description. The returned pointer stays valid while the vector grows,
    // because only the unique_ptr moves and not the object it points to.
    TreeItemDescription *number(const char *tag, int type, double factor, double offset, const QVariant &def)
    {
        auto d = std::make_unique<TreeItemDescription>(QString::fromLatin1(tag), QString::fromLatin1(tag), type);
        d->setTransformFactor(factor);
        d->setTransformOffset(offset);
        d->setDefaultValue(def);
        d->minimum = -1e9;
        d->maximum = 1e9;
        descriptions.push_back(std::move(d));
        return descriptions.back().get();
    }
    TreeItemDescription *flag(const char *tag) { return number(tag, QMetaType::Bool, 1.0, 0.0, false); }

    // Each kid is added as exactly one child, so a new item has it from the start. The eq child
    // may occur 0 to 16 times, and tests add it themselves.
    TreeItemDescription *describe(const char *tag, const QList<TreeItemDescription *> &kids,
                                  const TreeItemDescription *eqChild = nullptr)
    {
        auto *d = number(tag, QMetaType::QString, 1.0, 0.0, QVariant());
        for (TreeItemDescription *kid : kids)
            d->addChild(kid, 1, 1);
        if (eqChild)
            d->addChild(eqChild, 0, 16);
        return d;
    }

    std::unique_ptr<TreeItem> item(const TreeItemDescription *d) { return std::make_unique<TreeItem>(d, true); }

    // The view points into the image rather than at a copy: whatever is written through it shows
    // up in image.toByteArray().
    template <typename View>
    View view(qint64 offset)
    {
        return header.pointer<View>(offset);
    }

    std::vector<std::unique_ptr<TreeItemDescription>> descriptions;
    TreeItemDescription *eq, *plainEq, *annotatedEq, *filter, *peak, *rms, *other, *bandPeak, *bandRms, *channel;
    // Must be declared before header, which the constructor takes from it, since members are
    // initialised in declaration order.
    GenericBinaryFile image;
    FileBlock header;
};

} // namespace

TEST_F(MapperRecords, BiquadRoundTrip)
{
    auto band = item(eq);
    band->setChildValue("eqtype", 7);
    band->setChildValue("gain", -4.5);
    band->setChildValue("frequency", 2500.0);
    band->setChildValue("quality", 1.414);
    band->setChildValue("active", true);
    band->setChildValue("is-special", true);
    const BiquadView rec = view<BiquadView>(100);
    writeBiquad(band.get(), rec);
    // 0x8000 marks the band valid, 0x4000 marks it as an EQ, 0x1000 is active, the type sits from
    // bit 8 and 0x0001 is special. For type 7 this adds up to 0xD701.
    EXPECT_EQ(rec->flags, 0x8000 | 0x4000 | 0x1000 | (7 << 8) | 0x0001);
    EXPECT_EQ(rec->gain, 955);
    EXPECT_EQ(rec->frequency, 2500);
    EXPECT_EQ(rec->quality, 1414u);
    EXPECT_EQ(rec->reserved, 0);

    auto back = item(eq);
    readBiquad(back.get(), rec);
    // The fresh item starts from defaults that differ from the values set above, so equality means
    // each of them came from the record.
    EXPECT_TRUE(back->subtreeEquals(*band));

    // Without an "is-special" child the special bit is not read.
    auto plain = item(plainEq);
    EXPECT_NO_THROW(readBiquad(plain.get(), rec));
    EXPECT_DOUBLE_EQ(plain->childValue("gain").toDouble(), -4.5);
}

TEST_F(MapperRecords, BiquadSkipsUnknownChildAndStillMarksBand)
{
    auto band = item(annotatedEq);
    band->setChildValue("active", false);
    const BiquadView rec = view<BiquadView>(100);
    writeBiquad(band.get(), rec);
    // The two marks say that a band exists, not that it is in use, so an inactive band carries
    // them as well.
    EXPECT_EQ(rec->flags & 0xC000, 0xC000);
    EXPECT_EQ(rec->flags & 0x1000, 0);
}

// The valid bit is tested before the EQ bit, so flags of 0 report the missing valid mark.
TEST_F(MapperRecords, BiquadReadRejectsUnmarkedBands)
{
    const struct
    {
        quint16 flags;
        const char *message;
    } cases[] = {{0x4000, "EQ is not marked valid"}, {0x8000, "EQ is not marked as an EQ"}, {0x0000, "EQ is not marked valid"}};
    for (const auto &c : cases) {
        const BiquadView rec = view<BiquadView>(100);
        rec->flags = c.flags;
        auto band = item(eq);
        try {
            readBiquad(band.get(), rec);
            ADD_FAILURE() << "no exception for " << c.flags;
        } catch (const TreeImportFailure &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(MapperRecords, FilterRoundTripAndMissingPresentBit)
{
    auto f = item(filter);
    f->setChildValue("filtertype", 1);
    f->setChildValue("characteristic", 3);
    f->setChildValue("order", 6);
    f->setChildValue("frequency", 120.0);
    f->setChildValue("active", true);
    f->setChildValue("is-special", true);
    f->setChildValue("max-order", 8);
    const FilterView rec = view<FilterView>(80);
    writeFilter(f.get(), rec);
    // Frequency 120 is stored low byte first as 78 00, max-order 8 starts at byte 2, then come
    // type 1, characteristic 3, order 6 and the flags.
    EXPECT_EQ(image.toByteArray().mid(80, 8), QByteArray::fromHex("7800080001030607"));

    // Clearing this bit does not stop the read: unlike readBiquad, readFilter still loads all
    // values.
    rec->flags &= ~0x02;
    auto back = item(filter);
    readFilter(back.get(), rec);
    EXPECT_TRUE(back->subtreeEquals(*f));
}

TEST_F(MapperRecords, LimiterKindsByTag)
{
    const struct
    {
        TreeItemDescription *description;
        const char *timeTag;
        int kind;
    } cases[] = {{peak, "attack-rate", 2}, {rms, "timeconstant", 3}, {other, "timeconstant", 1}};
    // Records are 8 bytes long, so the three cases lie side by side at 60, 68 and 76.
    int offset = 60;
    for (const auto &c : cases) {
        auto limiter = item(c.description);
        limiter->setChildValue(c.timeTag, 4.0);
        limiter->setChildValue("release-rate", 12.0);
        limiter->setChildValue("powerthreshold", 300.0);
        limiter->setChildValue("active", true);
        if (limiter->hasChild("lookahead"))
            limiter->setChildValue("lookahead", true);
        const LimiterView rec = view<LimiterView>(offset);
        offset += 8;
        writeLimiter(limiter.get(), rec);
        // Attack rate and time constant share one field, both scaled by 10; the kind tells which
        // of them it holds.
        EXPECT_EQ(rec->attackOrTimeConstant, 40) << c.timeTag;
        EXPECT_EQ(rec->releaseRate, 12);
        EXPECT_EQ(rec->powerThreshold, 300);
        // Bits 5 and 6 hold the kind, while 0x80 and 0x08 are the valid and active bits.
        EXPECT_EQ((rec->flags >> 5) & 3, c.kind);
        EXPECT_EQ(rec->flags & 0x88, 0x88);
        // The lookahead bit follows the child of that name, which of these three only the peak
        // limiter has.
        EXPECT_EQ(bool(rec->flags & 0x10), c.kind == 2);

        auto back = item(c.description);
        readLimiter(back.get(), rec);
        EXPECT_TRUE(back->subtreeEquals(*limiter)) << c.timeTag;
    }
}

// An invalid limiter is a normal state, not an error: the read returns without an exception and
// the item keeps what it had, including any eq children.
TEST_F(MapperRecords, InvalidLimitersLeaveTreeUntouched)
{
    auto limiter = item(peak);
    auto before = std::unique_ptr<TreeItem>(limiter->clone());
    const LimiterView rec = view<LimiterView>(60);
    rec->flags = 0x48; // peak, active, but not valid
    rec->attackOrTimeConstant = 99;
    readLimiter(limiter.get(), rec);
    EXPECT_TRUE(limiter->subtreeEquals(*before));

    auto band = item(bandPeak);
    band->addChild("eq");
    auto bandBefore = std::unique_ptr<TreeItem>(band->clone());
    const BandLimiterBlock block = view<BandLimiterBlock>(60);
    // Kind and attack rate are set but valid is not, so none of this may reach the item.
    block.setKind(2);
    block.setAttackRate(99);
    readBandLimiter(band.get(), block, 3);
    EXPECT_EQ(band->childCount("eq"), 1);
    EXPECT_TRUE(band->subtreeEquals(*bandBefore));
}

// The four eq children added beforehand are replaced by the bands that carry both marks. Band 1
// lacks 0x4000 and is passed over, so band 2 becomes the second child: child numbers need not
// match band numbers after a read.
TEST_F(MapperRecords, BandLimiterReadsOnlyValidBandsInOrder)
{
    const BandLimiterBlock block = view<BandLimiterBlock>(60);
    block.setEqOffset(72);
    block.setKind(3);
    block.setTimeConstant(25);
    block.setReleaseRate(7);
    block.setPowerThreshold(100);
    block.setActive(true);
    block.setValid(true);
    block.eqBand(0)->flags = 0xC000 | (1 << 8);
    block.eqBand(0)->frequency = 100;
    block.eqBand(1)->flags = 0x8000; // not an EQ
    block.eqBand(1)->frequency = 200;
    // 0xD000 is both marks plus the active bit, with type 3 above the low byte.
    block.eqBand(2)->flags = 0xD000 | (3 << 8);
    block.eqBand(2)->frequency = 300;

    auto band = item(bandRms);
    band->addChild("eq");
    band->addChild("eq");
    band->addChild("eq");
    band->addChild("eq");
    readBandLimiter(band.get(), block, 3);
    ASSERT_EQ(band->childCount("eq"), 2);
    EXPECT_DOUBLE_EQ(band->child("eq", 0)->childValue("frequency").toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(band->child("eq", 1)->childValue("frequency").toDouble(), 300.0);
    EXPECT_TRUE(band->child("eq", 1)->childValue("active").toBool());
    EXPECT_DOUBLE_EQ(band->childValue("timeconstant").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(band->childValue("release-rate").toDouble(), 7.0);
    EXPECT_TRUE(band->childValue("active").toBool());
}

TEST_F(MapperRecords, BandLimiterWriteAndRefuseSurplusBands)
{
    auto band = item(bandPeak);
    band->setChildValue("attack-rate", 0.5);
    band->setChildValue("lookahead", true);
    band->setChildValue("active", true);
    band->addChild("eq")->setChildValue("frequency", 440.0);
    band->addChild("eq")->setChildValue("frequency", 880.0);

    const BandLimiterBlock block = view<BandLimiterBlock>(60);
    // The bands are found through this offset, so it has to be set before the write.
    block.setEqOffset(72);
    writeBandLimiter(band.get(), block, 2);
    EXPECT_EQ(block.kind(), 2);
    // 0.5 scaled by 10.
    EXPECT_EQ(block.attackRate(), 5);
    EXPECT_TRUE(block.lookahead() && block.isActive() && block.isValid());
    EXPECT_EQ(block.eqBand(1)->frequency, 880);
    EXPECT_EQ(block.eqBand(1)->flags & 0xC000, 0xC000);

    auto back = item(bandPeak);
    readBandLimiter(back.get(), block, 2);
    EXPECT_TRUE(back->subtreeEquals(*band));

    // Bands beyond what the block owns, or beyond the image, are refused before anything is written.
    const QByteArray before = image.toByteArray();
    const BandLimiterBlock other = view<BandLimiterBlock>(120);
    other.setEqOffset(240);
    // Taken after setEqOffset, which itself changes the image; the comparison below then covers
    // just the two refused writes.
    const QByteArray withOffset = image.toByteArray();
    // The item has two bands but the block owns one.
    EXPECT_THROW(writeBandLimiter(band.get(), other, 1), TreeExportFailure);
    // Four bands would be enough, but from offset 240 they run past the end of the 256-byte image.
    // This raises the import exception although it happens on a write.
    EXPECT_THROW(writeBandLimiter(band.get(), other, 4), TreeImportFailure);
    EXPECT_EQ(image.toByteArray(), withOffset);
    EXPECT_NE(before, withOffset);
}

// Each filter child counts as (order + 1) / 2 biquads, because one biquad covers two orders, and
// the sum is taken over all filters; an output without filters gives 0.
TEST_F(MapperRecords, FilterBiquadCountRoundsOrdersUp)
{
    auto out = item(channel);
    EXPECT_EQ(filterBiquadCount(out.get()), 0u);
    for (int order : {1, 2, 3, 8}) // 1 + 1 + 2 + 4
        out->addChild("filter")->setChildValue("order", order);
    EXPECT_EQ(filterBiquadCount(out.get()), 8u);
}
