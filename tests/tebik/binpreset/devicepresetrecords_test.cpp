/*
 * Checks how default presets are generated for a device, how one channel is cut out of a preset,
 * and how amplifier and crossover presets become fixed-width binary records. Presets come from one
 * shared repository, except where a test builds a looser description to reach missing and
 * out-of-range values. The record tests fill a preset tree, call the record function and compare
 * byte ranges at literal offsets, so a shifted field shows up as a mismatch. The crossover tests
 * also read the tree into an info structure, which applies stricter rules than the record.
 */
#include "tebik/binpreset/infolists/devicepresetrecords.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include "testutil.h"

#include <QtEndian>

#include <gtest/gtest.h>

using Tebik::DeviceSpecMini;
using Tebik::DeviceTypeId;
using Tebik::TIAddr;
using Tebik::TreeItem;

namespace {

// The repository is built on the first call and then shared. It is handed out as const, so a test
// can change only the presets it creates from it.
const Tebil::DCRUniversal &embeddedRepository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

const TIAddr kDevice{QStringLiteral("device")};

QByteArray field(const QByteArray &record, int offset, int width) { return record.mid(offset, width); }
// Expected content of a text field: the characters, then zeros up to the width. For example "v2"
// with width 16 gives two characters and 14 zeros. The text must not be longer than the width,
// because it isn't cut here.
QByteArray padded(const char *text, int width)
{
    const QByteArray b(text);
    return b + QByteArray(width - b.size(), '\0');
}

TEST(DefaultPresets, GlobalPresetSizedForTheDevice)
{
    struct Case
    {
        DeviceSpecMini id;
        int amps;
        int inputs;
        int outputs;
    };
    // Only two rows expect an amplifier, both of type 176 with the single entry {1}. Changing that
    // entry to {1, 2}, or passing a default-constructed id, still gives a preset, but one without
    // channels.
    const Case cases[] = {
        {DeviceSpecMini(1, DeviceTypeId(177), {1}), 0, 0, 4},
        {DeviceSpecMini(4, DeviceTypeId(176), {1}), 1, 4, 4},
        {DeviceSpecMini(49, DeviceTypeId(176), {1}), 1, 4, 4},
        {DeviceSpecMini(1, DeviceTypeId(177), {2}), 0, 0, 8},
        {DeviceSpecMini(1, DeviceTypeId(176), {1}), 0, 0, 10},
        {DeviceSpecMini(4, DeviceTypeId(176), {1, 2}), 0, 0, 0},
        {DeviceSpecMini(), 0, 0, 0},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<Tebik::DPreset> preset = Tebil::createDefaultPresetForType(&embeddedRepository(), c.id);
        ASSERT_TRUE(preset);
        const std::string what = c.id.toString().toStdString();
        EXPECT_EQ(preset->configTypeId(), 4001) << what;
        EXPECT_EQ(preset->parent(), nullptr);
        EXPECT_EQ(preset->childCount(kDevice, QStringLiteral("amp")), c.amps) << what;
        EXPECT_EQ(preset->childCount(kDevice, QStringLiteral("input")), c.inputs) << what;
        EXPECT_EQ(preset->childCount(kDevice, QStringLiteral("output")), c.outputs) << what;
        for (int j = 0; j < c.outputs; ++j) {
            const TIAddr out = kDevice.child(QStringLiteral("output"), j);
            const int ampRef = preset->value(out.child(QStringLiteral("amp-ref"))).toInt();
            const int ampChannel = preset->value(out.child(QStringLiteral("amp-channel"))).toInt();
            // With one amplifier the outputs are wired straight through: output 2 refers to
            // amplifier 0, channel 2. Without an amplifier the reference is 255, and the channel
            // number is left unchecked.
            if (c.amps == 1) {
                EXPECT_EQ(ampRef, 0) << what;
                EXPECT_EQ(ampChannel, j) << what;
            } else {
                EXPECT_EQ(ampRef, 255) << what;
            }
        }
    }
}

TEST(DefaultPresets, ExtractChannelPresetCopiesTheItem)
{
    const std::unique_ptr<Tebik::DPreset> source =
        Tebil::createDefaultPresetForType(&embeddedRepository(), DeviceSpecMini(4, DeviceTypeId(176), {1}));
    const TIAddr input1 = Tebik::deviceInputAddr(1);
    source->setValue(input1.child(QStringLiteral("name")), QStringLiteral("Left top"));
    const std::unique_ptr<Tebik::DPreset> channel =
        Tebil::extractChannelPreset(*source, input1, &embeddedRepository());
    EXPECT_EQ(channel->configTypeId(), 4003);
    const TreeItem *device = channel->deviceItem();
    ASSERT_FALSE(device->childItems().isEmpty());
    const TreeItem *copy = device->childItems().last();
    EXPECT_EQ(copy->xmlTag(), QStringLiteral("input"));
    EXPECT_EQ(copy->childValue(QStringLiteral("name")).toString(), QStringLiteral("Left top"));
    // Equal content at a different address means a deep copy. Together with the source still
    // counting four inputs, this rules out that the item was moved or shared between two trees.
    EXPECT_TRUE(copy->subtreeEquals(*source->item(input1)));
    EXPECT_NE(copy, source->item(input1));
    EXPECT_EQ(source->childCount(kDevice, QStringLiteral("input")), 4);
}

// The split keeps earlier dots in the first half. Text without a dot is returned in both halves,
// and a trailing dot leaves the second half empty; QString compares null and empty as equal, so
// either satisfies the last check.
TEST(DefaultPresets, SplitAtLastDot)
{
    EXPECT_EQ(Tebil::splitAtLastDot(QStringLiteral("a.b.c")),
              std::make_pair(QStringLiteral("a.b"), QStringLiteral("c")));
    EXPECT_EQ(Tebil::splitAtLastDot(QStringLiteral("plain")),
              std::make_pair(QStringLiteral("plain"), QStringLiteral("plain")));
    EXPECT_EQ(Tebil::splitAtLastDot(QStringLiteral("x.")), std::make_pair(QStringLiteral("x"), QString()));
}

// Builds an amplifier preset with two modes anew for each test, so a test may alter the tree
// freely. Some values sit at field limits: a mode id of 16 characters for a 16-byte field, and a
// tag of four characters for a 4-byte slot.
class DefaultPresetsAmpRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPreset = embeddedRepository().createOwnedPreset(4002);
        TreeItem *device = mPreset->deviceItem();
        device->setChildValue(QStringLiteral("name"), QStringLiteral("Amp preset"));
        device->setChildValue(QStringLiteral("amp-id"), QStringLiteral("brand.model.v2"));
        device->setChildCount(QStringLiteral("operation-mode"), 2);
        TreeItem *mode0 = device->child(QStringLiteral("operation-mode"), 0);
        mode0->setChildValue(QStringLiteral("amp-mode-id"), QStringLiteral("abcdefghijklmnop"));
        mode0->setChildCount(QStringLiteral("output"), 3);
        mode0->child(QStringLiteral("output"), 0)->setChildValue(QStringLiteral("channel-tag"), QStringLiteral("A"));
        mode0->child(QStringLiteral("output"), 1)->setChildValue(QStringLiteral("channel-tag"), QStringLiteral("B12"));
        mode0->child(QStringLiteral("output"), 2)->setChildValue(QStringLiteral("channel-tag"), QStringLiteral("LONG"));
        TreeItem *mode1 = device->child(QStringLiteral("operation-mode"), 1);
        mode1->setChildValue(QStringLiteral("amp-mode-id"), QStringLiteral("bridge"));
    }
    std::unique_ptr<Tebik::DPreset> mPreset;
    const Tebik::PresetInfoList::Index mIndex{7, true, 3};
};

TEST_F(DefaultPresetsAmpRecord, HeadAndModeBlocks)
{
    const QByteArray record = Tebil::powerAmpPresetRecord(*mPreset, mIndex);
    // 84 bytes of head plus 52 for each of the two modes make 188. The assertion also keeps the
    // fixed offsets below within the record, as at() must not be given an index past the end.
    ASSERT_EQ(record.size(), 84 + 2 * 52);
    EXPECT_EQ(record.left(84), Tebil::powerAmpPresetHeader(*mPreset, mIndex));
    EXPECT_EQ(record.at(0), 3);
    EXPECT_EQ(record.at(1), 7);
    EXPECT_EQ(record.at(2), 2);
    EXPECT_EQ(record.at(3), 0);
    // The id "brand.model.v2" is split at its last dot: "brand.model" goes to byte 4 and "v2" to
    // byte 44, with 24 zero bytes between the two fields.
    EXPECT_EQ(field(record, 4, 16), padded("brand.model", 16));
    EXPECT_EQ(field(record, 20, 24), QByteArray(24, '\0'));
    EXPECT_EQ(field(record, 44, 16), padded("v2", 16));
    EXPECT_EQ(field(record, 60, 24), padded("Amp preset", 24));

    // A mode block holds the output count in one byte, three zero bytes, 16 bytes of mode id and
    // eight tag slots of 4 bytes: 1 + 3 + 16 + 32 = 52. The second block therefore starts at 84 +
    // 52 = 136.
    const QByteArray mode0 = record.mid(84, 52);
    EXPECT_EQ(mode0.at(0), 3);
    EXPECT_EQ(field(mode0, 1, 3), QByteArray(3, '\0'));
    // The 16-character id loses its last letter, so the field still ends in a zero byte.
    EXPECT_EQ(field(mode0, 4, 16), padded("abcdefghijklmno", 16));
    // Tags have no reserved terminator: "LONG" fills its whole slot. The explicit length 12 is
    // needed because the literal contains zero bytes, at which the QByteArray constructor would
    // otherwise stop.
    EXPECT_EQ(field(mode0, 20, 32), QByteArray("A\0\0\0B12\0LONG", 12) + QByteArray(20, '\0'));
    const QByteArray mode1 = record.mid(136, 52);
    EXPECT_EQ(mode1.at(0), 1);
    EXPECT_EQ(field(mode1, 4, 16), padded("bridge", 16));
}

TEST_F(DefaultPresetsAmpRecord, AmpIdWithoutDotFillsBothHalves)
{
    mPreset->deviceItem()->setChildValue(QStringLiteral("amp-id"), QStringLiteral("single"));
    const QByteArray head = Tebil::powerAmpPresetHeader(*mPreset, mIndex);
    EXPECT_EQ(field(head, 4, 16), padded("single", 16));
    EXPECT_EQ(field(head, 44, 16), padded("single", 16));
}

// A mode block has eight tag slots. A ninth tag at 20 + 8 * 4 = 52 would land on the first byte of
// the next block, which is the output count of the second mode.
TEST_F(DefaultPresetsAmpRecord, ModeWithMoreThanEightOutputsStaysInItsBlock)
{
    TreeItem *mode0 = mPreset->deviceItem()->child(QStringLiteral("operation-mode"), 0);
    mode0->setChildCount(QStringLiteral("output"), 8);
    for (int k = 0; k < 8; ++k)
        mode0->child(QStringLiteral("output"), k)->setChildValue(QStringLiteral("channel-tag"), QStringLiteral("T%1").arg(k));
    // A ninth output, past what the description allows.
    TreeItem *extra = mode0->child(QStringLiteral("output"), 0)->clone();
    extra->setChildValue(QStringLiteral("channel-tag"), QStringLiteral("XX"));
    mode0->adoptChild(extra);
    ASSERT_EQ(mode0->childCount(QStringLiteral("output")), 9);

    const QByteArray record = Tebil::powerAmpPresetRecord(*mPreset, mIndex);
    ASSERT_EQ(record.size(), 84 + 2 * 52);
    const QByteArray mode0Block = record.mid(84, 52);
    // The count byte reports all 9 outputs although only the first eight tags are stored, the last
    // of them at 20 + 7 * 4 = 48.
    EXPECT_EQ(mode0Block.at(0), 9);
    EXPECT_EQ(field(mode0Block, 48, 4), QByteArray("T7\0\0", 4));
    EXPECT_FALSE(mode0Block.contains("XX"));
    // The next mode's block is untouched.
    EXPECT_EQ(record.at(136), 1);
    EXPECT_EQ(field(record, 140, 16), padded("bridge", 16));
}

TEST(DefaultPresetsXoverRecord, HeadChannelsAndInfo)
{
    const std::unique_ptr<Tebik::DPreset> preset = embeddedRepository().createOwnedPreset(4000);
    preset->setChildCount(kDevice, QStringLiteral("output"), 3);
    TreeItem *device = preset->deviceItem();
    device->setChildValue(QStringLiteral("name"), QStringLiteral("}00000001000001"));
    device->setChildBinaryValue(QStringLiteral("samplerate"), 3);
    TreeItem *meta = device->child(QStringLiteral("speaker-meta"));
    meta->setChildValue(QStringLiteral("product-line-id"), QStringLiteral("br.line"));
    meta->setChildValue(QStringLiteral("product-line-name"), QStringLiteral("The Line"));
    meta->setChildValue(QStringLiteral("speaker-component-id"), QStringLiteral("top"));
    meta->setChildValue(QStringLiteral("speaker-component-name"), QStringLiteral("Top box"));
    meta->setChildValue(QStringLiteral("preset-id"), QStringLiteral("near.v2"));
    meta->setChildValue(QStringLiteral("preset-display-name"), QStringLiteral("Near field"));
    meta->child(QStringLiteral("nominal-band"), 0)->setValue(45);
    meta->child(QStringLiteral("nominal-band"), 1)->setValue(18000);
    const int categories[] = {2, 7, 11};
    for (int j = 0; j < 3; ++j)
        preset->item(kDevice.child(QStringLiteral("output"), j))
            ->child(QStringLiteral("speaker-channel-meta"))
            ->setChildBinaryValue(QStringLiteral("speaker-channel-category"), categories[j]);

    const Tebik::PresetInfoList::Index index{12, false, 2};
    const QByteArray record = Tebil::xoverPresetRecord(*preset, index);
    // The head is 8 bytes of numbers followed by texts of 16, 24, 16, 24, 16, 24 and 24 bytes,
    // together 152. Behind it comes one 4-byte little-endian category for each output, here 12
    // bytes.
    ASSERT_EQ(record.size(), 152 + 12);
    EXPECT_EQ(record.left(152), Tebil::xoverPresetHeader(*preset, index));
    EXPECT_EQ(record.at(0), 2);
    EXPECT_EQ(record.at(1), 12);
    EXPECT_EQ(record.at(2), 3);
    EXPECT_EQ(record.at(3), 3);
    EXPECT_EQ(qFromLittleEndian<quint16>(record.constData() + 4), 45);
    EXPECT_EQ(qFromLittleEndian<quint16>(record.constData() + 6), 18000);
    EXPECT_EQ(field(record, 8, 16), padded("br.line", 16));
    EXPECT_EQ(field(record, 24, 24), padded("The Line", 24));
    EXPECT_EQ(field(record, 48, 16), padded("top", 16));
    EXPECT_EQ(field(record, 64, 24), padded("Top box", 24));
    EXPECT_EQ(field(record, 88, 16), padded("near.v2", 16));
    EXPECT_EQ(field(record, 104, 24), padded("Near field", 24));
    EXPECT_EQ(field(record, 128, 24), padded("}00000001000001", 24));
    EXPECT_EQ(record.mid(152), QByteArray("\x02\0\0\0\x07\0\0\0\x0b\0\0\0", 12));

    // The brand is looked up by the part of the product line id before the dot, "br". The second
    // entry would be found instead if the full id were used as the key.
    const QMap<QString, QString> brands{{QStringLiteral("br"), QStringLiteral("Brand")},
                                        {QStringLiteral("br.line"), QStringLiteral("Wrong")}};
    const Tebik::XoverPresetInfoProvider::Info info =
        Tebil::xoverPresetInfoFromPreset(*preset, Tebil::XoverPresetLocation(qint32(17)), &brands);
    EXPECT_EQ(info.productLineName, QStringLiteral("The Line"));
    EXPECT_EQ(info.speakerComponentName, QStringLiteral("Top box"));
    EXPECT_EQ(info.productLineId, QStringLiteral("br.line"));
    EXPECT_EQ(info.speakerComponentId, QStringLiteral("top"));
    EXPECT_EQ(info.presetId, QStringLiteral("near.v2"));
    EXPECT_EQ(info.presetDisplayName, QStringLiteral("Near field"));
    EXPECT_EQ(info.brandName, QStringLiteral("Brand"));
    // The stamp comes out of the device name set above, and a plain name further down gives none.
    // Dereferencing an empty optional is undefined, hence the assertion first.
    ASSERT_TRUE(info.exportStamp.has_value());
    EXPECT_EQ(info.exportStamp->id, 1u);
    EXPECT_EQ(info.exportStamp->time, QDateTime(QDate(2024, 1, 1), QTime(0, 1), Qt::UTC));
    EXPECT_EQ(info.channelCategories, (QList<int>{2, 7, 11}));
    EXPECT_EQ(info.sampleRate, 3);
    EXPECT_EQ(std::get<qint32>(info.location), 17);

    const Tebik::XoverPresetInfoProvider::Info noBrands =
        Tebil::xoverPresetInfoFromPreset(*preset, Tebil::XoverPresetLocation(index), nullptr);
    EXPECT_TRUE(noBrands.brandName.isEmpty());
    EXPECT_EQ(std::get<Tebik::PresetInfoList::Index>(noBrands.location).position, 12);
    device->setChildValue(QStringLiteral("name"), QStringLiteral("Plain name"));
    EXPECT_FALSE(Tebil::xoverPresetInfoFromPreset(*preset, qint32(0), nullptr).exportStamp.has_value());
}

// A crossover preset built in code, where the category and the sample rate are free.
std::unique_ptr<Tebik::PresetDescription> looseXoverDescription()
{
    // Items are described first and joined by connectChild afterwards, whose last two numbers are
    // the least and the greatest count of the child.
    auto pd = std::make_unique<Tebik::PresetDescription>(nullptr);
    pd->setName(QStringLiteral("loose-xover"));
    pd->setRootTag(QStringLiteral("configuration"));
    for (const char *tag : {"configuration", "device", "output", "speaker-meta", "speaker-channel-meta"})
        pd->addItemDescription(QString::fromLatin1(tag), QString::fromLatin1(tag), QMetaType::Void);
    for (const char *tag : {"name", "product-line-id", "product-line-name", "speaker-component-id",
                            "speaker-component-name", "preset-id", "preset-display-name"})
        pd->addItemDescription(QString::fromLatin1(tag), QString::fromLatin1(tag), QMetaType::QString)->maximum = 40;
    for (const char *tag : {"nominal-band", "speaker-channel-category", "samplerate"}) {
        Tebik::TreeItemDescription *d =
            pd->addItemDescription(QString::fromLatin1(tag), QString::fromLatin1(tag), QMetaType::Int);
        // One wide range serves the three numeric items. It lets a category of 12 into the tree,
        // so that a later refusal must come from the info function and not from setValue.
        d->minimum = 0;
        d->maximum = 30000;
    }
    pd->connectChild(QStringLiteral("configuration"), QStringLiteral("device"), 1, 1);
    pd->connectChild(QStringLiteral("device"), QStringLiteral("name"), 1, 1);
    // A minimum of 0 means that a new preset starts without a sample rate, which the fallback
    // check depends on.
    pd->connectChild(QStringLiteral("device"), QStringLiteral("samplerate"), 0, 1);
    pd->connectChild(QStringLiteral("device"), QStringLiteral("speaker-meta"), 1, 1);
    pd->connectChild(QStringLiteral("device"), QStringLiteral("output"), 0, 6);
    for (const char *tag : {"product-line-id", "product-line-name", "speaker-component-id", "speaker-component-name",
                            "preset-id", "preset-display-name"})
        pd->connectChild(QStringLiteral("speaker-meta"), QString::fromLatin1(tag), 1, 1);
    pd->connectChild(QStringLiteral("speaker-meta"), QStringLiteral("nominal-band"), 2, 2);
    pd->connectChild(QStringLiteral("output"), QStringLiteral("speaker-channel-meta"), 1, 1);
    pd->connectChild(QStringLiteral("speaker-channel-meta"), QStringLiteral("speaker-channel-category"), 1, 1);
    return pd;
}

TEST(DefaultPresetsXoverRecord, SampleRateFallbackAndCategoryLimit)
{
    const auto description = looseXoverDescription();
    // The preset is given a raw pointer to the description, so the description is declared first
    // and destroyed last.
    Tebik::DPreset preset(description.get());
    preset.setChildCount(kDevice, QStringLiteral("output"), 2);
    const QByteArray head = Tebil::xoverPresetHeader(preset, Tebik::PresetInfoList::Index{1, false, 0});
    EXPECT_EQ(head.at(3), 0);
    EXPECT_EQ(head.at(2), 2);
    // The info has no fallback for the sample rate.
    EXPECT_THROW(Tebil::xoverPresetInfoFromPreset(preset, qint32(0), nullptr), Tebik::ChildNotFoundError);

    preset.deviceItem()->addChild(QStringLiteral("samplerate"));
    const TIAddr category =
        kDevice.child(QStringLiteral("output"), 1).child(QStringLiteral("speaker-channel-meta")).child(
            QStringLiteral("speaker-channel-category"));
    preset.setValue(category, 11);
    // Output 0 keeps the category 0 it was created with. 11 is still accepted, while 12 below is
    // refused.
    EXPECT_EQ(Tebil::xoverPresetInfoFromPreset(preset, qint32(0), nullptr).channelCategories, (QList<int>{0, 11}));
    preset.setValue(category, 12);
    EXPECT_THROW(Tebil::xoverPresetInfoFromPreset(preset, qint32(0), nullptr), Tebik::TreeItemDataOutOfRange);
    // The record doesn't apply the limit: 12 is written as it stands, 0c in the second word.
    EXPECT_EQ(Tebil::xoverPresetRecord(preset, Tebik::PresetInfoList::Index{1, false, 0}).mid(152),
              QByteArray("\0\0\0\0\x0c\0\0\0", 8));
}

} // namespace
