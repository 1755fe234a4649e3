// Beam filter state words and the plan of a preset library upload with
// fallback presets: scenario files with preset and fallback rows, and a setup
// read from a definition archive whose failure modes mute DSPs.

#include "scenariomodelfixture.h"
#include "speakersystemfixture.h"

#include "tebil/scenario/beam/beamfilterstatetext.h"
#include "tebil/scenario/presets/presetlibplan.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/speakerdefs/systems/dadenums.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include <functional>

using Tebik::PresetInfoList;
using Tebil::PresetObject;
using Tebil::Dad::FallbackMapping;
using Tebil::Dad::PresetLibPlan;
using Tebil::Dad::PresetLibPlanError;
using Tebil::Dad::PresetLibPlanResult;

namespace {

// --- beam filter state words --------------------------------------------------------

TEST(BeamFilterStateText, EveryStateHasItsWordsAndOtherValuesAreUnknown)
{
    // The last three rows are plain numbers that match none of the states and must get the
    // catch-all wording.
    const QList<QPair<int, QString>> cases{
        {Tebil::Dad::Off, "Beam filters off"},
        {Tebil::Dad::UpToDate, "Beam filters computed for this scenario"},
        {Tebil::Dad::NeedRecompute, "Scenario changed since beam filters computed"},
        {Tebil::Dad::NotReproducible, "Beam filters active, not based on scenario"},
        {Tebil::Dad::OldAlgorithm, "Beam filters active, computed by an older version"},
        {Tebil::Dad::NewAlgorithm, "Beam filters active, computed by a newer version"},
        {Tebil::Dad::Uninitialized, "Beam filters not initialized"},
        {42, "Beam filters in unknown state"},
        {4, "Beam filters in unknown state"},
        {-2, "Beam filters in unknown state"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tebil::Dad::beamFilterStateText(c.first), c.second) << c.first;
}

// --- the upload plan ----------------------------------------------------------------

PresetInfoList::Index slot(int position, int bank)
{
    // The position comes first and the bank second, and the middle flag stays false in every slot
    // these tests expect.
    return PresetInfoList::Index(quint8(position), false, quint8(bank));
}

bool sameSlot(const PresetInfoList::Index &a, const PresetInfoList::Index &b)
{
    return a.position == b.position && a.up == b.up && a.bank == b.bank;
}

::testing::AssertionResult hasSlot(const PresetInfoList::Index &actual, int position, int bank)
{
    // Returns an assertion result instead of a bool, so a failure prints the actual slot next to
    // the expected one.
    if (sameSlot(actual, slot(position, bank)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "slot " << actual.toString().toStdString() << ", expected (" << position
                                         << ", 0, " << bank << ")";
}

/*!
 * The cluster of the speaker-system fixture, its closed setup (box, box,
 * frame) given two DSPs of two channels per box, so DSPs 0 and 1 sit in the
 * first box and 2 and 3 in the second. Failure mode "fm.dsp2" mutes all of
 * DSP 2, "fm.part" one channel of it.
 */
Tebil::SystemSetup closedSetupWithFailureModes(const SpeakerSystemFixture::Library &speakers)
{
    return speakers.library().system(QStringLiteral("sd.cluster")).setup(QStringLiteral("closed"));
}

// Handed to the speaker library's constructor, which lets it change the descriptor. The JSON
// getters return copies, so every changed level has to be written back into its parent, from the
// innermost outwards; a level left out would silently drop the edit.
void addDspsAndFailureModes(QJsonObject &descriptor)
{
    // The channels below refer to this limiter by its id "lim", so the two must stay in step.
    descriptor["limiters"] = QJsonArray{QJsonObject{
        {"limiter_id", "lim"}, {"amp_max_power", 100}, {"speaker_impedance", 8}, {"bands", QJsonArray()}}};
    const QJsonObject channel{
        {"filter", "bypass"}, {"limiter", "lim"}, {"route", 0}, {"dac_out_dbu", 12.5}, {"amp_gain", 30}};
    QJsonArray components = descriptor["speaker_components"].toArray();
    QJsonObject box = components.at(0).toObject();
    // Only the box component gets DSPs. It stands twice in the closed setup, which gives 2 * 2 = 4
    // DSPs, and the frame adds none.
    box["dsps"] = QJsonArray{QJsonObject{{"model_id", 11}, {"channels", QJsonArray{channel, channel}}},
                             QJsonObject{{"model_id", 12}, {"channels", QJsonArray{channel, channel}}}};
    components[0] = box;
    descriptor["speaker_components"] = components;

    QJsonArray systems = descriptor["speaker_systems"].toArray();
    // Systems and setups are picked by position here but by id in closedSetupWithFailureModes().
    // If the fixture's order changes, the failure modes end up in another setup.
    QJsonObject cluster = systems.at(3).toObject();
    QJsonArray setups = cluster["setups"].toArray();
    QJsonObject closed = setups.at(0).toObject();
    // In the muted channels the key is the DSP's index in the setup as text, and the value is
    // either "all" or a list of channel indices.
    const auto mode = [](const char *id, const QJsonArray &modelIds, const QJsonObject &muted) {
        return QJsonObject{{"id", id}, {"description", "d"}, {"model_ids", modelIds}, {"muted_dsp_channels", muted}};
    };
    // The model id lists differ in length and content, so that a mapping's deviceSpec tells which
    // failure mode it came from.
    closed["fallback_groups"] = QJsonArray{QJsonObject{
        {"id", "grp"},
        {"name", "Group"},
        {"description", "d"},
        {"failure_modes", QJsonArray{mode("fm.dsp2", QJsonArray{21, 22, 23}, QJsonObject{{"2", "all"}}),
                                     mode("fm.part", QJsonArray{31, 32, 33, 34},
                                          QJsonObject{{"2", QJsonArray{0}}})}}}};
    setups[0] = closed;
    cluster["setups"] = setups;
    systems[3] = cluster;
    descriptor["speaker_systems"] = systems;
}

// Tests write preset and fallback rows into the file, then call load() to open it and get the
// preset objects, and pass those with the setup to the planner. planOf() and errorOf() unwrap the
// result. Rows added to the file after load() would come too late for the objects already handed
// out.
class PresetLibPlanTest : public ScenarioDbTest::ScenarioModelTest
{
protected:
    // The setup is read out of speakers, which therefore has to be declared, and so constructed,
    // before it.
    PresetLibPlanTest()
        : speakers(addDspsAndFailureModes)
        , setup(closedSetupWithFailureModes(speakers))
    {
    }

    //! Adds a preset row with plain XML and remembers the XML's checksum.
    void preset(int id, const QString &name)
    {
        // The name goes into the XML, so presets with different names get different checksums.
        const QByteArray xml = presetXml(6502, name);
        checksums.insert(id, Tebil::crc32(xml));
        addPreset(file, id, name, xml);
    }
    void fallback(int primary, int fallbackId, const QString &failureMode)
    {
        // The values are pasted into the statement, so a failure mode id must not contain an
        // apostrophe. The tests add both presets before linking them.
        file.exec(QStringLiteral("INSERT INTO preset_fallback(primary_preset_id, fallback_preset_id, "
                                 "failure_mode_id) VALUES (%1, %2, '%3')")
                      .arg(primary)
                      .arg(fallbackId)
                      .arg(failureMode));
    }
    /*!
     * A fallback row of the loaded scenario naming a preset id that no row
     * has, as a file written while foreign keys were off may hold. Written
     * before the primary's fallbacks are first read.
     */
    void danglingFallback(int primary, const QString &failureMode)
    {
        // Works on the opened scenario, so it can only run once load() has set the manager, that
        // is from its callback.
        QSqlQuery query(manager->database());
        // SQLite keeps this setting per connection. Turning it back on below does not check rows
        // already there, so the dangling one stays.
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA foreign_keys=OFF;")));
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO preset_fallback(primary_preset_id, fallback_preset_id, "
                                              "failure_mode_id) VALUES (%1, 999, '%2')")
                                   .arg(primary)
                                   .arg(failureMode)));
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA foreign_keys=ON;")));
    }
    //! Loads the file; the presets of the ids in that order.
    QList<PresetObject *> load(const QList<int> &ids, const std::function<void()> &afterLoading = {})
    {
        manager = workingDbWith(file);
        // Runs before any preset object is fetched, while rows can still be added that the objects
        // will see.
        if (afterLoading)
            afterLoading();
        QList<PresetObject *> objects;
        for (const int id : ids) {
            Tebil::PresetsSystemModel *model = manager->presetsModel();
            // Rows are looked up by id, so the result follows the order of the ids and not that of
            // the model.
            objects.append(model->presetObjectAt(model->rowOfId(id)));
            EXPECT_TRUE(objects.last()) << id;
        }
        return objects;
    }

    static PresetLibPlan planOf(const PresetLibPlanResult &result)
    {
        if (const auto *error = std::get_if<PresetLibPlanError>(&result)) {
            // Records a failure but lets the test go on with an empty plan. Tests that index into
            // a plan assert its size first.
            ADD_FAILURE() << "error " << error->code << ": " << error->args.join(", ").toStdString();
            return PresetLibPlan();
        }
        return std::get<PresetLibPlan>(result);
    }
    static PresetLibPlanError errorOf(const PresetLibPlanResult &result)
    {
        if (!std::holds_alternative<PresetLibPlanError>(result)) {
            ADD_FAILURE() << "planned without error";
            // The code -1 is none that the tests expect, so the comparison after it fails as well.
            return PresetLibPlanError{-1, {}};
        }
        return std::get<PresetLibPlanError>(result);
    }

    SpeakerSystemFixture::Library speakers;
    Tebil::SystemSetup setup;
    ScenarioDbTest::NewScenarioDb file;
    Tebil::ScenarioDbManagerPtr manager;
    // CRC of each preset's XML by preset id, the value expected in a mapping's auxWord.
    QHash<int, quint32> checksums;
};

// A preset counts as fallback because a fallback row names it, not because of its name or place.
// Both kinds count positions from 0, regular ones in bank 0 and fallbacks in bank 16.
TEST_F(PresetLibPlanTest, FallbacksOfTheFirstPresetGetSlotsFromBank16AndMappingsPerActiveDsp)
{
    // Makes sure the edited descriptor reached the setup; otherwise the mapping checks would fail
    // for an unrelated reason.
    ASSERT_EQ(setup.failureModeIds(), (QStringList{"fm.dsp2", "fm.part"}));
    preset(2, "Main");
    preset(3, "Other");
    preset(4, "Main dsp2");
    preset(5, "Main part");
    fallback(2, 4, "fm.dsp2");
    fallback(2, 5, "fm.part");
    const QList<PresetObject *> presets = load({2, 3, 4, 5});

    const PresetLibPlan plan = planOf(Tebil::Dad::planPresetLibrary(presets, setup));

    ASSERT_EQ(plan.regular.size(), 2);
    ASSERT_EQ(plan.fallback.size(), 2);
    EXPECT_EQ(plan.regular.at(0).first, presets.at(0)->preset());
    EXPECT_EQ(plan.regular.at(1).first, presets.at(1)->preset());
    EXPECT_EQ(plan.fallback.at(0).first, presets.at(2)->preset());
    EXPECT_EQ(plan.fallback.at(1).first, presets.at(3)->preset());
    EXPECT_TRUE(hasSlot(plan.regular.at(0).second, 0, 0));
    EXPECT_TRUE(hasSlot(plan.regular.at(1).second, 1, 0));
    EXPECT_TRUE(hasSlot(plan.fallback.at(0).second, 0, 16));
    EXPECT_TRUE(hasSlot(plan.fallback.at(1).second, 1, 16));
    ASSERT_EQ(plan.slots.size(), 4);
    // One table keyed by the preset object holds the slots of both kinds.
    EXPECT_TRUE(hasSlot(plan.slots.value(presets.at(1)), 1, 0));
    EXPECT_TRUE(hasSlot(plan.slots.value(presets.at(3)), 1, 16));

    // "fm.dsp2" mutes DSP 2 completely, so only "fm.part" reaches it.
    EXPECT_EQ(plan.mappings.keys(), (QList<int>{0, 1, 2, 3}));
    // These DSPs keep unmuted channels in both failure modes, so they get one mapping for each, in
    // the order of the modes.
    for (const int dsp : {0, 1, 3}) {
        const QList<FallbackMapping> &list = plan.mappings.value(dsp);
        ASSERT_EQ(list.size(), 2) << dsp;
        EXPECT_TRUE(hasSlot(list.at(0).primary, 0, 0));
        EXPECT_TRUE(hasSlot(list.at(0).fallback, 0, 16));
        EXPECT_EQ(list.at(0).deviceSpec, (QList<quint16>{21, 22, 23}));
        EXPECT_EQ(list.at(0).auxWord, checksums.value(4));
        EXPECT_TRUE(hasSlot(list.at(1).fallback, 1, 16));
        EXPECT_EQ(list.at(1).deviceSpec, (QList<quint16>{31, 32, 33, 34}));
        EXPECT_EQ(list.at(1).auxWord, checksums.value(5));
    }
    // Muting one of the two channels, as "fm.part" does, still leaves the DSP active, so its
    // mapping stays.
    ASSERT_EQ(plan.mappings.value(2).size(), 1);
    EXPECT_EQ(plan.mappings.value(2).at(0).auxWord, checksums.value(5));
    EXPECT_NE(checksums.value(4), checksums.value(5)) << "the names make the two fallbacks differ";

    // The mappings go to the device as its 24-byte records.
    const QByteArray records = Tebik::encodeFallbackMappings(plan.mappings.value(2));
    ASSERT_EQ(records.size(), 24);
    // Bytes 18 and 19 carry the fallback's position and bank, here slot 1 in bank 16.
    EXPECT_EQ(quint8(records.at(18)), 1);
    EXPECT_EQ(quint8(records.at(19)), 16);
}

TEST_F(PresetLibPlanTest, FailureModesTheSetupDoesNotDefineMapNothing)
{
    preset(2, "Main");
    preset(3, "Main gone");
    preset(4, "Main dsp2");
    fallback(2, 3, "fm.unknown");
    fallback(2, 4, "fm.dsp2");
    const QList<PresetObject *> presets = load({2, 3, 4});

    const PresetLibPlan plan = planOf(Tebil::Dad::planPresetLibrary(presets, setup));
    EXPECT_EQ(plan.fallback.size(), 2) << "an undefined failure mode still makes a fallback preset";
    // DSP 2 has no key at all, rather than an empty list, when no failure mode leaves it active.
    EXPECT_EQ(plan.mappings.keys(), (QList<int>{0, 1, 3}));
    for (const QList<FallbackMapping> &list : plan.mappings)
        EXPECT_EQ(list.size(), 1);

    // A default setup defines no failure modes, so no mapping results, while the slots are
    // assigned as before.
    const PresetLibPlan withoutModes = planOf(Tebil::Dad::planPresetLibrary(presets, Tebil::SystemSetup()));
    EXPECT_TRUE(withoutModes.mappings.isEmpty());
    EXPECT_EQ(withoutModes.fallback.size(), 2);
}

TEST_F(PresetLibPlanTest, AFallbackOutsideTheListIsMappedToTheFirstSlot)
{
    preset(2, "Main");
    preset(3, "Main dsp2");
    fallback(2, 3, "fm.dsp2");
    // Preset 3 exists in the file but is not passed on. That is different from a missing fallback
    // and raises no error.
    const QList<PresetObject *> presets = load({2});

    const PresetLibPlan plan = planOf(Tebil::Dad::planPresetLibrary(presets, setup));
    ASSERT_EQ(plan.mappings.value(0).size(), 1);
    // The fallback slot is position 0 of bank 0, the one "Main" itself occupies, while the auxWord
    // is still the checksum of the real fallback.
    EXPECT_TRUE(hasSlot(plan.mappings.value(0).at(0).fallback, 0, 0));
    EXPECT_EQ(plan.mappings.value(0).at(0).auxWord, checksums.value(3));
}

TEST_F(PresetLibPlanTest, ChecksComeInOrderNoPresetsThenMissingFallbacksThenCapacity)
{
    EXPECT_EQ(errorOf(Tebil::Dad::planPresetLibrary({}, setup)).code, PresetLibPlanError::NoPresets);
    EXPECT_TRUE(errorOf(Tebil::Dad::planPresetLibrary({}, setup)).args.isEmpty());

    QList<int> ids;
    // Ids 2 to 256 make 255 presets, one above the limit. Together with the two dangling rows two
    // errors apply at once, and the expected one shows which check runs first.
    for (int id = 2; id < 2 + 255; ++id) {
        preset(id, QStringLiteral("P%1").arg(id));
        ids.append(id);
    }
    const QList<PresetObject *> presets = load(ids, [this] {
        danglingFallback(2, "fm.dsp2");
        danglingFallback(3, "fm.part");
    });
    // Confirms that the dangling row was read as a fallback with a null preset, which the next
    // check depends on.
    ASSERT_FALSE(presets.at(0)->fallbacks().at(0).preset);

    const PresetLibPlanError missing = errorOf(Tebil::Dad::planPresetLibrary(presets, setup));
    EXPECT_EQ(missing.code, PresetLibPlanError::MissingFallbacks);
    EXPECT_EQ(missing.args, (QStringList{"P2 (failure mode: fm.dsp2)", "P3 (failure mode: fm.part)"}));
    // Dropping the first two removes P2 and P3, the only ones with dangling rows, and leaves 255 -
    // 2 = 253, which is within the limit.
    EXPECT_EQ(Tebil::Dad::missingFallbacks(presets.mid(2)), std::nullopt);

    // Without the presets whose fallbacks are gone the rest plans.
    EXPECT_EQ(planOf(Tebil::Dad::planPresetLibrary(presets.mid(2), setup)).regular.size(), 253);
}

TEST_F(PresetLibPlanTest, EachKindTakesAtMost254Presets)
{
    // 255 regular presets; the first has 255 fallbacks, one per failure mode.
    QList<int> regularIds;
    QList<int> fallbackIds;
    for (int i = 0; i < 255; ++i) {
        // Regular ids are 2 to 256 and fallback ids 257 to 511, so the two ranges do not overlap.
        regularIds.append(2 + i);
        fallbackIds.append(2 + 255 + i);
    }
    for (const int id : regularIds + fallbackIds)
        preset(id, QStringLiteral("P%1").arg(id));
    for (int i = 0; i < fallbackIds.size(); ++i)
        fallback(2, fallbackIds.at(i), QStringLiteral("fm.%1").arg(i));
    const QList<PresetObject *> all = load(regularIds + fallbackIds);
    const QList<PresetObject *> regular = all.mid(0, 255);
    const QList<PresetObject *> fallbacks = all.mid(255);

    // Assigning slots does not apply the limit: the 255th preset of either kind still gets
    // position 254. Planning is what refuses it.
    const PresetLibPlan slots = Tebil::Dad::assignPresetSlots(all);
    EXPECT_TRUE(hasSlot(slots.regular.at(253).second, 253, 0));
    EXPECT_TRUE(hasSlot(slots.regular.at(254).second, 254, 0));
    EXPECT_TRUE(hasSlot(slots.fallback.at(254).second, 254, 16));

    // The first preset's fallbacks are left out of this list, yet they exist in the file, so the
    // plan succeeds.
    EXPECT_EQ(planOf(Tebil::Dad::planPresetLibrary(regular.mid(0, 254), setup)).regular.size(), 254);
    const PresetLibPlanError tooManyRegular = errorOf(Tebil::Dad::planPresetLibrary(regular, setup));
    EXPECT_EQ(tooManyRegular.code, PresetLibPlanError::TooManyPresets);
    // The arguments are the count found, the limit and the kind that exceeds it.
    EXPECT_EQ(tooManyRegular.args, (QStringList{"255", "254", "regular"}));

    // One regular preset and 255 fallbacks: the kinds are counted separately, so the error names
    // the fallbacks.
    const QList<PresetObject *> primaryAndFallbacks = QList<PresetObject *>{regular.first()} + fallbacks;
    const PresetLibPlanError tooManyFallbacks = errorOf(Tebil::Dad::planPresetLibrary(primaryAndFallbacks, setup));
    EXPECT_EQ(tooManyFallbacks.code, PresetLibPlanError::TooManyPresets);
    EXPECT_EQ(tooManyFallbacks.args, (QStringList{"255", "254", "fallback"}));
    // Taking 255 entries keeps the primary and 254 fallbacks, exactly the limit.
    const PresetLibPlan fitting = planOf(Tebil::Dad::planPresetLibrary(primaryAndFallbacks.mid(0, 255), setup));
    EXPECT_EQ(fitting.fallback.size(), 254);
    EXPECT_TRUE(fitting.mappings.isEmpty()) << "none of the failure modes is one of the setup's";
}

} // namespace
