// The examine dialog over the speaker world's array on loopback with the
// library presets stored from the array's own preset: before and after an
// upload, with a duplicate slot claim, and the mapping comparison over slot
// tables built here.
#include "../sync/speakerworld.h"

#include "zuv/dad/presetlib/devicelibuploadmodel.h"
#include "zuv/dadui/presetlib/readonlylibexaminedialog.h"

#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/presets/presetssystemmodel.h"

#include "waituntil.h"

#include <QComboBox>
#include <QTextBrowser>

namespace {

using Zuv::Dad::ReadOnlyLibExamineDialog;
using ZuvTest::waitUntil;

// Prepares a linked array, presets claiming slots A01 and B06, and a description that assigns the
// system's type to dsi01. Dialogs and uploads in the tests work from these same presets and this
// same description, so their expected mappings match unless a test adds a preset.
class LibExamine : public SpeakerWorld::World
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bound);
        ASSERT_TRUE(link());
        // Has to be set before a dialog is made, as the dialog begins fetching from the device
        // when it is built.
        array->answerMappingRetrieval = true;
        addPresets({"A01 First", "B06 Sixth"});
        description = QStringLiteral("Venue\nversion: 5\nminis: %1 -> dsi01").arg(system->typeId().toString());
        manager->scenario()->setValue(QStringLiteral("description"), description);
    }

    // A failed ASSERT leaves only this helper. Called from SetUp it still keeps the test body from
    // running, but called from a test body the test goes on after it.
    void addPresets(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            ASSERT_GE(manager->presetsModel()->storeDevicePresetAs(system, QString::fromLatin1(name)), 0) << name;
    }

    std::unique_ptr<ReadOnlyLibExamineDialog> makeDialog()
    {
        return std::make_unique<ReadOnlyLibExamineDialog>(manager->presetsModel(), connected.get(), *manager->scenario());
    }

    // Plain text drops the markup, so expectations built on this carry no tags, unlike those on
    // compareMappings().
    static QString status(ReadOnlyLibExamineDialog &dialog)
    {
        return dialog.findChild<QTextBrowser *>(QStringLiteral("libStatusView"))->toPlainText();
    }

    QString description;
};

TEST_F(LibExamine, ComparesTheDeviceMappingBeforeAndAfterAnUpload)
{
    {
        // The inner scope destroys this dialog before the upload, so the agreement found later
        // comes from a second dialog with a fetch of its own.
        auto dialog = makeDialog();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Read-only Device Lib: Examine..."));
        EXPECT_EQ(dialog->selectedDevice(), device);
        // The answer arrives through the event loop, so the test waits for the text to change
        // instead of reading it at once.
        ASSERT_TRUE(waitUntil([&] { return status(*dialog) != QStringLiteral("Fetching data from device..."); }, 10000));
        EXPECT_EQ(status(*dialog), QStringLiteral("No encoder-preset-mapping found on device"));
    }

    Zuv::Dad::DeviceLibUploadModel uploads(connected.get());
    // Parsed from the very text stored in the scenario, so the upload and the dialog work from the
    // same version and assignment.
    const Tebil::PresetLibDescriptionInfo info = Tebil::PresetLibDescriptionInfo::fromText(description);
    uploads.setLibrary(Tebil::PresetLibCheck(manager->presetsModel(), info), info);
    uploads.startUpload(device);
    ASSERT_TRUE(waitUntil([&] { return !uploads.anyUploadRunning(); }, 15000));
    // The wait above also ends when no upload ran at all, so the slots on the array are what prove
    // it. One dsi has 15 banks of 15 positions, 225 slots.
    ASSERT_EQ(array->encoderSlots().size(), 225);

    auto dialog = makeDialog();
    ASSERT_TRUE(waitUntil([&] { return status(*dialog) != QStringLiteral("Fetching data from device..."); }, 10000));
    EXPECT_EQ(status(*dialog), QStringLiteral("Encoder-preset-mapping agrees with DAD scenario"));
}

TEST_F(LibExamine, DuplicateClaimsDisableTheSelectorAndReadNothing)
{
    // Claims slot A01 a second time, next to "A01 First". The angle brackets test escaping in the
    // error text.
    addPresets({"A01 <Again>"});
    auto dialog = makeDialog();
    auto *selector = dialog->findChild<QComboBox *>(QStringLiteral("deviceSelector"));
    // The device is still listed, but it cannot be chosen while the library itself is invalid.
    EXPECT_FALSE(selector->isEnabled());
    EXPECT_EQ(selector->count(), 1);
    const QString html = dialog->findChild<QTextBrowser *>(QStringLiteral("libStatusView"))->toHtml();
    // Checked without any wait: the error stands there from the start, in place of the fetching
    // text.
    EXPECT_TRUE(status(*dialog).startsWith(QStringLiteral("Preset Lib not valid: contains duplicate assignments")));
    EXPECT_TRUE(html.contains(QLatin1String("&lt;Again&gt;"))) << html.toStdString();
    // Either order of the two claimants is accepted, as the test does not depend on how the
    // presets are listed.
    EXPECT_TRUE(status(*dialog).contains(QLatin1String("A01 First, A01 <Again>")) || status(*dialog).contains(QLatin1String("A01 <Again>, A01 First")))
        << status(*dialog).toStdString();
}

Tebik::PresetMappingSlot libSlot(quint8 dsi, quint8 bank, quint8 position, quint32 word)
{
    Tebik::PresetMappingSlot slot;
    slot.dsi = dsi;
    slot.encoderBank = bank;
    slot.encoderPosition = position;
    slot.assignmentWord = word;
    return slot;
}

TEST(LibExamineCompare, NamesTheDifferingSlotsOfTheExpectedMapping)
{
    QList<Tebik::PresetMappingSlot> expected;
    for (quint8 bank = 0; bank < 15; ++bank) {
        // The index in the list is bank * 15 + position, and each slot gets its own word, so any
        // slot can be picked by arithmetic and no two agree by accident.
        for (quint8 position = 0; position < 15; ++position)
            expected << libSlot(1, bank, position, 0x1000u + bank * 15 + position);
    }
    QList<Tebik::PresetMappingSlot> device = expected;
    EXPECT_EQ(ReadOnlyLibExamineDialog::compareMappings(device, expected),
              QStringLiteral("<b>Encoder-preset-mapping agrees with DAD scenario"));
    // Index 20 is bank 1, position 5, shown as B06 because positions are printed from one.
    // Flipping the lowest bit turns 0x1014 into 0x1015, and the same operation further down
    // restores it.
    device[1 * 15 + 5].assignmentWord ^= 1;
    EXPECT_EQ(ReadOnlyLibExamineDialog::compareMappings(device, expected),
              QStringLiteral("<h3>The following entries differ on device:</h3><p>dsi01/B06</p>"));
    // Only the checksum counts.
    device[1 * 15 + 5].assignmentWord ^= 1;
    // Slots are paired by their index in the lists, so a wrong bank reported by the device goes
    // unnoticed as long as the words agree.
    device[0].encoderBank = 9;
    EXPECT_EQ(ReadOnlyLibExamineDialog::compareMappings(device, expected),
              QStringLiteral("<b>Encoder-preset-mapping agrees with DAD scenario"));
    // The dsi is changed only in the expected list, and the message shows it, so names come from
    // there. It is printed as two hex digits, 10 as 0a. Index 224 is bank 14, position 14, hence
    // O15, and index 3 is A04.
    expected[224].dsi = 10;
    device[224].assignmentWord = 0;
    device[3].assignmentWord = 0;
    EXPECT_EQ(ReadOnlyLibExamineDialog::compareMappings(device, expected),
              QStringLiteral("<h3>The following entries differ on device:</h3><p>dsi01/A04, dsi0a/O15</p>"));

    // An empty answer has its own message and is not reported as a wrong size of 0.
    EXPECT_EQ(ReadOnlyLibExamineDialog::compareMappings({}, expected),
              QStringLiteral("<b>No encoder-preset-mapping found on device</b>"));
    // The two lists still differ in slots 3 and 224, yet only the sizes are reported: unequal
    // lengths end the comparison before any slot is named.
    EXPECT_EQ(ReadOnlyLibExamineDialog::compareMappings(device, expected + expected),
              QStringLiteral("<b>Device returns mapping of unexpected size: 225 (should be 450) entries"));
}

} // namespace
