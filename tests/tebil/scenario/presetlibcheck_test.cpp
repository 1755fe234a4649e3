/*
 * Exercises a preset library's check and upload format, from name parsing up to the bytes sent.
 * Two plain tests cover slot names and the description text; the others use a fixture that writes
 * presets into a scenario file, opens it read-only and builds the check from its presets and the
 * parsed description. From the check they take the summary HTML or an upload list, which is then
 * resolved slot by slot or encoded. Rows are added before check() runs, since check() opens the
 * file.
 */
#include "scenariomodelfixture.h"

#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/presetlibcheck.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"

#include "tebil/db/persistence/sqlsingeltontable.h"

#include <QtEndian>

using Tebil::PresetLibCheck;
using Tebil::PresetLibDescriptionInfo;
using Tebil::PresetSlot;
using Tebil::ScenarioDbManager;
using Tebil::ScenarioDbManagerPtr;
using ScenarioDbTest::NewScenarioDb;

namespace {

// The same spec as fixture row 1 in decimal: 0x0111 is type 273. A mismatch between the two would
// leave the fixture's presets without a dsi number.
const Tebik::DeviceSpecMini kMini = Tebik::DeviceSpecMini::fromString(QStringLiteral("0x04:0111:0002"));
const QString kDescription = QStringLiteral("Club library\nversion: 3\nminis: 0x04:0111:0002 -> dsi01\n");

// A slot name is a bank letter A to O and a two-digit position 01 to 15, then the end or a space
// and free text. Both parts are stored from zero, so "D09" gives bank 3, position 8. "P01" fails
// on the bank, "A16" on the position, "A01-x" on the separator.
TEST(PresetLibNaming, SlotNamesFollowTheConvention)
{
    const struct
    {
        const char *name;
        bool follows;
        int bank;
        int position;
    } cases[] = {
        {"A01", true, 0, 0},      {"A01 Intro", true, 0, 0}, {"O15 Last", true, 14, 14}, {"D09", true, 3, 8},
        {"A00", false, 0, 0},     {"A16", false, 0, 0},      {"P01", false, 0, 0},       {"a01", false, 0, 0},
        {"A1", false, 0, 0},      {"A01Intro", false, 0, 0}, {"A01-x", false, 0, 0},     {"A19 x", false, 0, 0},
    };
    for (const auto &c : cases) {
        // Starts at values no case expects, so a parser that accepts a name without filling the
        // slot is caught.
        PresetSlot slot{99, 99};
        EXPECT_EQ(Tebil::presetSlotOfName(QString::fromLatin1(c.name), &slot), c.follows) << c.name;
        if (c.follows) {
            EXPECT_EQ(slot.bank, c.bank) << c.name;
            EXPECT_EQ(slot.position, c.position) << c.name;
            EXPECT_EQ(Tebil::presetSlotName(slot), QString::fromLatin1(c.name).left(3));
        }
    }
    // The dsi number is written as two lower-case hex digits, hence 10 becomes "0a".
    EXPECT_EQ(Tebil::dsiName(1), QStringLiteral("dsi01"));
    EXPECT_EQ(Tebil::dsiName(10), QStringLiteral("dsi0a"));
    EXPECT_EQ(Tebil::presetSlotName(PresetSlot{14, 14}), QStringLiteral("O15"));
}

// The version is kept in eight bits: 300 becomes 300 - 256 = 44, while a number too large to parse
// gives 0. The minis line must start at the first column and spell "dsi" in lower case, though
// "Minis" and the hex digit in "dsi0A" may vary in case. A spec named twice keeps its last number,
// here 5.
TEST(PresetLibDescription, VersionAndMinisAreReadFromTheText)
{
    const Tebik::DeviceSpecMini other = Tebik::DeviceSpecMini::fromString(QStringLiteral("0x01:0111:0003"));
    const struct
    {
        const char *text;
        int version;
        QHash<Tebik::DeviceSpecMini, quint8> minis;
    } cases[] = {
        {"Release VERSION: 7", 7, {}},
        {"version:300", 44, {}},
        {"version: 99999999999", 0, {}},
        {"no number here", 0, {}},
        {"Minis: 0x04:0111:0002 -> dsi01", 0, {{kMini, 1}}},
        {" minis: 0x04:0111:0002 -> dsi01", 0, {}},
        {"minis: 0x04:0111:0002 -> DSI01", 0, {}},
        {"text 0x04:0111:0002 -> dsi01", 0, {}},
        {"minis: 0x04:0111:0002->dsi0A 0x01:0111:0003 -> dsi02\n\nversion: 2", 2, {{kMini, 10}, {other, 2}}},
        {"minis: 0x04:0111:0002 -> dsi01\nminis: 0x04:0111:0002 -> dsi05", 0, {{kMini, 5}}},
        {"minis: 0xff:0000:0001 -> dsi01", 0, {}},
    };
    for (const auto &c : cases) {
        const PresetLibDescriptionInfo info = PresetLibDescriptionInfo::fromText(QString::fromLatin1(c.text));
        EXPECT_EQ(info.version, c.version) << c.text;
        EXPECT_EQ(info.minis, c.minis) << c.text;
        EXPECT_EQ(info.hasMinis(), !c.minis.isEmpty()) << c.text;
    }
}

//! A library database whose presets share one spec of vendor 4, type 273, model 2.
class PresetLibCheckTest : public ScenarioDbTest::ScenarioModelTest
{
protected:
    PresetLibCheckTest()
    {
        // Row 2 differs from kMini in its type, 274, so presets of that spec belong to no mini of
        // the description.
        file.exec(QStringLiteral("INSERT INTO preset_device_spec(id, category, vendor_id, device_type_id, model_id) "
                                 "VALUES (1, 0, 4, 273, 2), (2, 0, 4, 274, 2)"));
        file.exec(QStringLiteral("UPDATE scenario SET description = '%1'").arg(kDescription));
    }

    // Ids run on through nextId, so a test may call this several times, for instance once per
    // spec.
    void addPresets(const QStringList &names, int spec = 1)
    {
        for (const QString &name : names)
            addPreset(file, nextId++, name, presetXml(6502, name), spec);
    }

    //! Opens the library and builds its check.
    PresetLibCheck &check()
    {
        // Replaces the library and, further down, the check of an earlier call, so a reference
        // returned before must not be used after calling again.
        library = ScenarioDbManager::openReadOnly(*configuration, file.path());
        EXPECT_EQ(library->readiness(), ScenarioDbManager::Ready);
        const Tebik::SqlSingeltonTable settings(library->database(), QStringLiteral("scenario"));
        info = PresetLibDescriptionInfo(settings);
        EXPECT_EQ(info.version, 3);
        result = std::make_unique<PresetLibCheck>(library->presetsModel(), info);
        return *result;
    }

    // Name of the preset that serves a slot of dsi 1, or "-" when the lookup returns null.
    QString nameServing(const QList<Tebil::PresetLibUploadEntry> &list, int bank, int position)
    {
        const Tebil::PresetLibUploadEntry *entry = Tebil::resolvePresetSlot(list, 1, quint8(bank), quint8(position));
        return entry ? entry->preset->name() : QStringLiteral("-");
    }

    // Members are destroyed in reverse order: the check goes before the library whose model it was
    // built on, and the file goes last.
    NewScenarioDb file;
    int nextId = 2;
    ScenarioDbManagerPtr library;
    PresetLibDescriptionInfo info;
    std::unique_ptr<PresetLibCheck> result;
};

TEST_F(PresetLibCheckTest, PresetsAreSortedIntoSlotsAndTheEncoderNeedsA01AndEachUsedBanksFirstPosition)
{
    // B03 and C02 are usable; "A16 bad" and "Loose" are the two outside the convention.
    addPresets({QStringLiteral("B03 x"), QStringLiteral("A16 bad"), QStringLiteral("Loose"),
                QStringLiteral("C02 x")});
    // This name is valid, but its spec is not among the minis, so it appears in no count below.
    addPresets({QStringLiteral("A05 other type")}, 2);
    const PresetLibCheck &only = check();
    ASSERT_EQ(only.presetsBySpec.size(), 1);
    Tebil::DeviceSpecObject *spec = only.presetsBySpec.keys().first();
    EXPECT_EQ(spec->deviceTypeId(), kMini);
    EXPECT_EQ(only.deviceTypeIds(), QList<Tebik::DeviceSpecMini>{kMini});
    EXPECT_EQ(only.presetsBySpec.value(spec).size(), 2);
    EXPECT_EQ(only.outsideConvention.value(spec), 2);
    EXPECT_FALSE(only.hasDuplicates());
    // The entries are dsi, bank, position. A01 is demanded although bank A holds no usable preset;
    // B01 and C01 because their banks are in use.
    EXPECT_EQ(only.missingAssignments,
              (QList<Tebil::MissingAssignment>{{1, 0, 0}, {1, 1, 0}, {1, 2, 0}}));
    EXPECT_EQ(Tebil::presetLibCheckHtml(only, 3),
              QStringLiteral("<h3>Presets to be uploaded</h3><ul><li><strong>%1</strong>: 2 Preset(s)</li></ul>"
                             "<h3>Missing encoder assignments</h3>The application needs presets to be defined for "
                             "at least these indexes, or the encoder definition will be incomplete.<ul>"
                             "<li><strong>dsi01</strong>: A01</li><li><strong>dsi01</strong>: B01</li>"
                             "<li><strong>dsi01</strong>: C01</li></ul>"
                             "<h3>Presets outside naming convention</h3><ul><li><strong>%1</strong>: 2 Preset(s)"
                             "</li></ul><p>Version: 3</p>")
                  .arg(spec->description().toHtmlEscaped()));
}

TEST_F(PresetLibCheckTest, EmptySlotsAreServedByTheNearestLowerPositionThenTheBankBelow)
{
    // Added in reverse order to show that the upload list comes out sorted by slot.
    addPresets({QStringLiteral("A05"), QStringLiteral("A01 First")});
    const PresetLibCheck &full = check();
    EXPECT_TRUE(full.missingAssignments.isEmpty());
    const QList<Tebil::PresetLibUploadEntry> list = full.uploadList(1);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).preset->name(), QStringLiteral("A01 First"));
    EXPECT_EQ(list.at(0).dsi, 1);
    EXPECT_EQ(list.at(0).checksum, list.at(0).preset->xmlChecksum());
    for (int bank = 0; bank < 15; ++bank) {
        // Bank A serves positions 0 to 3 with A01 and the rest with A05. Higher banks are empty
        // and repeat the bank below at the same position: B03 is position 2 and gets "A01 First".
        for (int position = 0; position < 15; ++position)
            EXPECT_EQ(nameServing(list, bank, position), QString::fromLatin1(position < 4 ? "A01 First" : "A05")) << bank << position;
    }

    const QList<Tebik::PresetMappingSlot> slots = Tebil::presetLibSlots(list, full.descriptionInfo);
    // 15 banks of 15 positions, bank by bank, so entry 16 is 1 * 15 + 1, bank 1 and position 1.
    ASSERT_EQ(slots.size(), 225);
    EXPECT_EQ(slots.at(16).encoderBank, 1);
    EXPECT_EQ(slots.at(16).encoderPosition, 1);
    EXPECT_EQ(slots.at(16).dsi, 1);
    EXPECT_EQ(slots.at(16).index, list.at(0).storageIndex);

    const QByteArray data = Tebil::presetLibUploadData(list, full.descriptionInfo);
    // Six bytes per slot: storage position, storage bank, then the checksum as four little-endian
    // bytes. Slot A05 is the fifth and starts at byte 24.
    ASSERT_EQ(data.size(), 225 * 6);
    const QByteArray fifth = data.mid(4 * 6, 6);
    EXPECT_EQ(quint8(fifth.at(0)), list.at(1).storageIndex.position);
    EXPECT_EQ(quint8(fifth.at(1)), list.at(1).storageIndex.bank);
    EXPECT_EQ(qFromLittleEndian<quint32>(fifth.constData() + 2), list.at(1).checksum);
}

TEST_F(PresetLibCheckTest, SlotsBelowTheFirstPresetAreServedByNone)
{
    addPresets({QStringLiteral("A03"), QStringLiteral("B01")});
    const QList<Tebil::PresetLibUploadEntry> list = check().uploadList(1);
    EXPECT_EQ(nameServing(list, 0, 0), QStringLiteral("-"));
    EXPECT_EQ(nameServing(list, 0, 1), QStringLiteral("-"));
    EXPECT_EQ(nameServing(list, 0, 2), QStringLiteral("A03"));
    EXPECT_EQ(nameServing(list, 1, 1), QStringLiteral("B01"));
    EXPECT_EQ(nameServing(list, 2, 0), QStringLiteral("B01"));
    const QByteArray data = Tebil::presetLibUploadData(list, info);
    // A01 and A02 have nothing at or below them. An unserved slot is two ff bytes and a zero
    // checksum.
    EXPECT_EQ(data.left(12), QByteArray::fromHex("ffff00000000ffff00000000"));
    EXPECT_EQ(check().missingAssignments, (QList<Tebil::MissingAssignment>{{1, 0, 0}}));
}

TEST_F(PresetLibCheckTest, DuplicatesMakeTheSummaryListOnlyThemAndTheVersion)
{
    // C01 is not there either, yet the summary below has no section for missing assignments:
    // duplicates suppress the others.
    addPresets({QStringLiteral("C07 x"), QStringLiteral("A01"), QStringLiteral("C07 <y>")});
    const PresetLibCheck &doubled = check();
    EXPECT_TRUE(doubled.hasDuplicates());
    Tebil::DeviceSpecObject *spec = doubled.presetsBySpec.keys().first();
    ASSERT_EQ(doubled.duplicates.value(spec).size(), 1);
    const QStringList groups = Tebil::presetGroupNames(doubled.duplicates.value(spec));
    ASSERT_EQ(groups.size(), 1);
    // The order within a group is not fixed, so both are accepted and the HTML below is built from
    // the one found.
    EXPECT_TRUE(groups.first() == QStringLiteral("C07 x, C07 <y>") || groups.first() == QStringLiteral("C07 <y>, C07 x"));
    // The printed version is the argument 9, not the 3 of the description.
    EXPECT_EQ(Tebil::presetLibCheckHtml(doubled, 9),
              QStringLiteral("<h3>Preset Lib contains duplicate assignments</h3><ul><li><strong>%1</strong>: %2</li>"
                             "</ul><p>Version: 9</p>")
                  .arg(spec->description().toHtmlEscaped(), groups.first().toHtmlEscaped()));
    EXPECT_TRUE(Tebil::presetLibCheckHtml(doubled, 9).contains(QStringLiteral("C07 &lt;y&gt;")));
}

TEST_F(PresetLibCheckTest, StoragePositionsRunThroughTheBanksBeforeTheSort)
{
    QStringList names;
    // Only 225 slots exist, so from i = 225 the names start again at A01 and 75 slots are taken
    // twice. For i = 17 the name is "B03 n17".
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("%1%2 n%3").arg(QChar('A' + (i / 15) % 15)).arg(i % 15 + 1, 2, 10, QLatin1Char('0')).arg(i);
    addPresets(names);
    const QList<Tebil::PresetLibUploadEntry> list = check().uploadList(1);
    ASSERT_EQ(list.size(), 300);
    QList<Tebik::PresetInfoList::Index> indices;
    for (const Tebil::PresetLibUploadEntry &entry : list)
        indices << entry.storageIndex;
    // The list is ordered by slot, not by storage place, so the indices need their own sort before
    // the run can be checked.
    std::sort(indices.begin(), indices.end(), [](const auto &a, const auto &b) {
        return a.bank != b.bank ? a.bank < b.bank : a.position < b.position;
    });
    EXPECT_EQ(indices.first(), Tebik::PresetInfoList::Index(0, false, 1));
    EXPECT_EQ(indices.at(255), Tebik::PresetInfoList::Index(255, false, 1));
    // Storage starts in bank 1 and moves on after 256 positions; the remaining 44 presets end at
    // position 43 of bank 2.
    EXPECT_EQ(indices.at(256), Tebik::PresetInfoList::Index(0, false, 2));
    EXPECT_EQ(indices.last(), Tebik::PresetInfoList::Index(43, false, 2));
    for (int i = 1; i < list.size(); ++i)
        EXPECT_FALSE(list.at(i).slot < list.at(i - 1).slot) << i;
}

} // namespace
