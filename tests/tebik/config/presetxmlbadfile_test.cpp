// User and channel presets (".tvdp", ".tvch") opened by menu: a bad file gives
// no preset and a logged reason, and nothing is written.
#include "tebik/config/presetxmlreader.h"
#include "tebik/config/presetxmlwriter.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"

#include "badfiles.h"
#include "presetxmlfixture.h"

#include <QBuffer>

using ZuvTest::BadFile;

namespace {

class PresetXmlBadFile : public ::testing::TestWithParam<BadFile>
{
};

} // namespace

// A null result from the read only counts as proof because the undamaged bytes are first shown to
// read with the same lookup.
TEST_P(PresetXmlBadFile, GivesNoPresetAReasonAndWritesNothing)
{
    ZUV_SKIP_UNREADABLE_AS_ROOT(GetParam());
    ASSERT_TRUE(ZuvTest::loadGuiTypes());
    const auto description = ZuvTest::makeXmlTestDescription();
    Tebik::DPreset valid(description.get());
    valid.setConfigTypeId(6500);
    valid.setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/name")), QStringLiteral("Stage"));
    QByteArray validBytes = Tebik::presetToXml(valid);
    QBuffer buffer(&validBytes);
    ASSERT_TRUE(Tebik::readPresetXmlWith(&buffer, [&](int) { return description.get(); })) << "the valid file reads";
    // The folder gets its own file made from the valid bytes and the case under test. It is a
    // local object, so it outlives the snapshot comparison below.
    const ZuvTest::BadFileFolder folder(GetParam(), QStringLiteral("user.tvdp"), validBytes);
    const auto before = folder.snapshot();
    const qint64 memory = ZuvTest::peakMemory();

    // Capture starts after the control read, so the count below holds only messages from reading
    // the bad file.
    ZuvTest::LogCapture log;
    // The lookup answers any type id with a description, so no id is refused as unknown.
    const std::unique_ptr<Tebik::DPreset> read =
        Tebik::readPresetXmlFileWith(folder.path(), [&](int) { return description.get(); });

    EXPECT_EQ(read, nullptr);
    EXPECT_GE(log.count(QtWarningMsg), 1) << "no reason given";
    EXPECT_EQ(folder.snapshot(), before);
    // A peak cannot fall, so the difference is growth beyond what the setup had already used.
    EXPECT_LT(ZuvTest::peakMemory() - memory, ZuvTest::badFileMemoryAllowance);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PresetXmlBadFile, ::testing::ValuesIn(ZuvTest::allBadFiles),
                         ZuvTest::badFileTestName);
