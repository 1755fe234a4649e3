#include "tebil/devpresets/lists/deviceuserpresetmimedata.h"

#include "presetlistdevice.h"

#include <gtest/gtest.h>

#include <memory>

using DevPresetTest::PresetListDevice;
using Index = Tebik::PresetInfoList::Index;

TEST(DeviceUserPresetMimeData, TextNamesTheDeviceAndListsThePresets)
{
    PresetListDevice amp(QStringLiteral("Amp 1"));
    amp.answerList({"A", "X", "B"});

    // An index the list does not hold gives an empty line.
    const Tebil::DeviceUserPresetMimeData data(amp.syncer,
                                               {Index(0, false, 0), Index(2, false, 0), Index(9, false, 0)});

    EXPECT_EQ(data.formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(data.text(), QStringLiteral("Presets on \"Amp 1\":\nA\nB\n\n"));
}

TEST(DeviceUserPresetMimeData, AnswersForTheDevice)
{
    PresetListDevice amp(QStringLiteral("Amp 1"));
    amp.answerList({"A", "B"});
    const QList<Index> indices{Index(1, false, 0), Index(0, false, 0)};
    const std::unique_ptr<QMimeData> data = std::make_unique<Tebil::DeviceUserPresetMimeData>(amp.syncer, indices);

    const auto *presets = qobject_cast<const Tebil::UserPresetMimeData *>(data.get());
    ASSERT_NE(presets, nullptr);
    EXPECT_FALSE(presets->isLocal());
    EXPECT_EQ(presets->deviceTypeId(), Tebik::deviceTypeIdOfSyncer(amp.syncer));
    EXPECT_EQ(presets->deviceTypeId().deviceTypeId, Tebik::DeviceTypeId(176));
    EXPECT_EQ(presets->sourceDescription(), amp.syncer->logPrefix());
    EXPECT_TRUE(presets->sourceDescription().startsWith(QStringLiteral("PLS::")));
    EXPECT_TRUE(presets->localPresets().isEmpty());
    EXPECT_EQ(presets->presetListSyncer(), amp.syncer);
    EXPECT_EQ(presets->presetIndices(), indices);
    EXPECT_EQ(data->text(), QStringLiteral("Presets on \"Amp 1\":\nB\nA\n"));
}

TEST(DeviceUserPresetMimeData, OutlivesItsDeviceOnTheClipboard)
{
    auto amp = std::make_unique<PresetListDevice>(QStringLiteral("Amp 1"));
    amp->answerList({"A"});
    const QString prefix = amp->syncer->logPrefix();
    const Tebil::DeviceUserPresetMimeData data(amp->syncer, {Index(0, false, 0)});

    amp.reset();

    EXPECT_EQ(data.presetListSyncer(), nullptr);
    EXPECT_TRUE(data.deviceTypeId().isNull());
    EXPECT_EQ(data.sourceDescription(), prefix);
    EXPECT_EQ(data.text(), QStringLiteral("Presets on \"Amp 1\":\nA\n"));
}
