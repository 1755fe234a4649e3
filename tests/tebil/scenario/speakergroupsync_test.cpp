// Synchronisation of a speaker group's members: input gain, input EQ, beam
// filters and rigging, the states that tell whether the members agree and the
// texts the sync dialog lists. Members are beam systems holding presets of the
// shipped descriptions in their dsp rows, and plain systems without any.

#include "speakergroupworld.h"

#include "tebil/scenario/beam/beamfilterstatetext.h"
#include "tebil/speakerdefs/systems/dadenums.h"
#include "tebil/speakerdefs/rigging/riggingsummary.h"

#include "tebik/config/deviceconfigrepo.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Tebil::LoudspeakerSystemObject;
using Tebil::SpeakerGroupObject;
namespace Dad = Tebil::Dad;

namespace {

// Where a preset notes which algorithm its beam filters came from. Syncing the filters rewrites
// both entries in the receiving members.
const Tebik::TIAddr kAlgorithmId{QStringLiteral("device"), QStringLiteral("algorithm-id")};
const Tebik::TIAddr kAlgorithmVersion{QStringLiteral("device"), QStringLiteral("algorithm-version")};

// Bands count from 0 below the first input, so band(9, ...) is the last of ten.
Tebik::TIAddr band(int n, const char *field)
{
    return Tebik::deviceInputAddr(0).child(QStringLiteral("eq"), n).child(QString::fromLatin1(field));
}

Tebik::TIAddr outputFir(int n)
{
    return Tebik::deviceOutputAddr(n).child(QStringLiteral("fir"));
}

Tebik::TIAddr inputFir()
{
    return Tebik::deviceInputAddr(0).child(QStringLiteral("fir"));
}

Tebik::TIAddr inputGain()
{
    return Tebik::deviceInputAddr(0).child(QStringLiteral("gain"));
}

int bandCount(const Tebik::DPreset *preset)
{
    return preset->childCount(Tebik::deviceInputAddr(0), QStringLiteral("eq"));
}

// Wraps the taps in the type the preset is read back with. QVariant::value needs that type to
// return the taps.
QVariant firOf(const QList<float> &taps)
{
    return QVariant::fromValue(Tebik::FloatVector(taps));
}

//! Band n: a bell at 100 Hz · (n + 1), gain n / 2 dB, quality 1.5.
void writeBand(Tebik::DPreset *preset, int n, bool active)
{
    // Gain and frequency depend on n, so neighbouring bands differ and a copy into the wrong band
    // shows up. Band 0 has 100 Hz and 0 dB, band 3 has 400 Hz and 1.5 dB.
    preset->setValue(band(n, "eqtype"), 4);
    preset->setValue(band(n, "frequency"), 100.0 * (n + 1));
    preset->setValue(band(n, "gain"), n * 0.5);
    preset->setValue(band(n, "quality"), 1.5);
    preset->setValue(band(n, "active"), active);
}

// Tests edit the members' own presets, call flush and then read the group's states. Calls that
// compare or copy directly, such as beamFiltersInSync, are also checked before a flush.
class SpeakerGroupSync : public SpeakerGroupWorld::World
{
protected:
    // The expected texts have a decimal point, so the default locale must not depend on the
    // machine. It is global to the process, which is why TearDown sets it back, also after a test
    // that switched it or stopped at a failed assertion.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    /*!
     * Gives the member a speaker DSP preset (whose band count may vary) with
     * that many bands, all written as writeBand does and active.
     */
    void useSpeakerPreset(LoudspeakerSystemObject *member, int bands)
    {
        const std::unique_ptr<Tebik::DPreset> preset = manager->configRepo()->createOwnedPreset(6502);
        // The bands must exist before their fields are written, so the count comes first.
        preset->setChildCount(Tebik::deviceInputAddr(0), QStringLiteral("eq"), bands);
        for (int n = 0; n < bands; ++n)
            writeBand(preset.get(), n, true);
        // The local preset is gone at the end of this method. The member keeps its own preset
        // object and takes over the content.
        member->dspPreset()->assign(*preset, true);
    }

    bool eqInSync(SpeakerGroupObject *group) { return group->value(QStringLiteral("calc.eq_sync_state")).toBool(); }
    bool beamInSync(SpeakerGroupObject *group)
    {
        return group->value(QStringLiteral("calc.beam_sync_state")).toBool();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Input EQ

TEST_F(SpeakerGroupSync, TheGroupShowsTheFirstMembersBandsAndAgreesOnlyWithNothingActiveBeyond)
{
    const int a = insertSystem("A", 1, true);
    const int b = insertSystem("B", 1, true);
    const int id = insertGroup({a, b});
    reload();
    useSpeakerPreset(system(a), 10);
    useSpeakerPreset(system(b), 12);
    Tebik::DPreset *first = system(a)->dspPreset();
    Tebik::DPreset *second = system(b)->dspPreset();
    first->setValue(band(3, "gain"), -4.5);
    flush();
    SpeakerGroupObject *group = this->group(id);
    // The count is that of the first member, 10, not the larger 12 of the second.
    EXPECT_EQ(group->eqBandCount(), 10);
    EXPECT_EQ(SpeakerGroupObject::memberEqBandCounts(group->memberSystems()), (QList<int>{10, 12}));
    Tebik::DPreset *shown = group->groupPreset();
    ASSERT_EQ(bandCount(shown), 10);
    EXPECT_EQ(shown->value(band(3, "gain")).toDouble(), -4.5);
    for (int n = 0; n < 10; ++n)
        EXPECT_TRUE(shown->item(Tebik::deviceInputAddr(0).child(QStringLiteral("eq"), n))
                        ->eqBandEquals(*first->item(Tebik::deviceInputAddr(0).child(QStringLiteral("eq"), n))));
    // Band 3 differs and bands 10 and 11 of the second member are active.
    EXPECT_FALSE(eqInSync(group));

    struct Step
    {
        const char *what;
        std::function<void()> change;
        bool inSync;
    };
    // The steps build on each other, so their order matters: the second can give agreement just
    // because the first made band 3 equal, and the later ones start from that agreement.
    const std::vector<Step> steps{
        {"bands 0-9 equal, 10 and 11 active", [&] { second->setValue(band(3, "gain"), -4.5); }, false},
        {"bands 10 and 11 inactive",
         [&] {
             second->setValue(band(10, "active"), false);
             second->setValue(band(11, "active"), false);
         },
         true},
        {"band 7 differs in quality only", [&] { second->setValue(band(7, "quality"), 2.0); }, false},
        {"band 7 equal again", [&] { second->setValue(band(7, "quality"), 1.5); }, true},
        {"band 11 active again", [&] { second->setValue(band(11, "active"), true); }, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // The states follow the members once their presets are stored.
        flush();
        EXPECT_EQ(eqInSync(group), step.inSync);
    }
}

TEST_F(SpeakerGroupSync, DeletingAMembersDeviceComparesTheRemainingMembersAgain)
{
    const int a = insertSystem("A", 1, true);
    const int b = insertSystem("B", 1, true);
    const int c = insertSystem("C", 1, true);
    const int id = insertGroup({a, b, c});
    reload();
    useSpeakerPreset(system(a), 10);
    useSpeakerPreset(system(b), 10);
    useSpeakerPreset(system(c), 10);
    // Band 4 was written with 2 dB in all three members. Raising it in C alone leaves A and B
    // equal, so the group agrees as soon as C is gone.
    system(c)->dspPreset()->setValue(band(4, "gain"), 6.0);
    flush();
    SpeakerGroupObject *group = this->group(id);
    ASSERT_FALSE(eqInSync(group));

    QSignalSpy changes(group, &SpeakerGroupObject::somethingChanged);
    QSignalSpy plot(group, &SpeakerGroupObject::mayBeDisplayedInPlotChanged);
    // There is no flush after the removal: the member list, the state and its signal have to be
    // right when remove returns.
    system(c)->remove();
    EXPECT_EQ(group->memberIds(), (QList<int>{a, b}));
    EXPECT_TRUE(eqInSync(group));
    EXPECT_TRUE(changes.contains(QVariantList{QStringLiteral("calc.eq_sync_state")}));
    EXPECT_EQ(plot.count(), 1);
    // Deleting a device that was no member leaves the group alone.
    const int other = insertSystem("Other", 1, true);
    reload();
    // Drops what was recorded up to here, so the count below belongs to the removal of the other
    // system alone.
    plot.clear();
    system(other)->remove();
    EXPECT_EQ(plot.count(), 0);
    EXPECT_EQ(this->group(id)->memberIds(), (QList<int>{a, b}));
}

TEST_F(SpeakerGroupSync, SyncingTheEqCopiesTheShownBandsAndSilencesTheRest)
{
    const int a = insertSystem("A", 1, true);
    const int b = insertSystem("B", 1, true);
    const int id = insertGroup({a, b});
    reload();
    useSpeakerPreset(system(a), 10);
    useSpeakerPreset(system(b), 12);
    Tebik::DPreset *first = system(a)->dspPreset();
    Tebik::DPreset *second = system(b)->dspPreset();
    // The differences cover a changed frequency, a band switched off in the source and a changed
    // type in the target, besides the two extra bands of the target.
    first->setValue(band(2, "frequency"), 2500.0);
    first->setValue(band(5, "active"), false);
    second->setValue(band(0, "eqtype"), 7);
    flush();
    SpeakerGroupObject *group = this->group(id);
    ASSERT_FALSE(eqInSync(group));

    // Syncing takes two steps: syncParamValue reads the parameter from the chosen source member,
    // and setValue with the same name after "calc." writes it to the group's members. Gain and
    // beam filters go the same way.
    group->setValue(QStringLiteral("calc.in.eq"), SpeakerGroupObject::syncParamValue(system(a), "in.eq"));
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(second->item(Tebik::deviceInputAddr(0).child(QStringLiteral("eq"), n))
                        ->eqBandEquals(*first->item(Tebik::deviceInputAddr(0).child(QStringLiteral("eq"), n))));
    }
    // The source has bands 0 to 9. Left active, bands 10 and 11 would keep the target different
    // from the source and the group out of sync.
    EXPECT_FALSE(second->value(band(10, "active")).toBool());
    EXPECT_FALSE(second->value(band(11, "active")).toBool());
    EXPECT_EQ(second->value(band(2, "frequency")).toDouble(), 2500.0);
    // The source is what it was.
    EXPECT_EQ(bandCount(first), 10);
    EXPECT_FALSE(first->value(band(5, "active")).toBool());
    flush();
    EXPECT_TRUE(eqInSync(group));
}

// The group preset is more than a display: a write to it passes on to the members at once, before
// any flush. One member without a DSP preset empties it.
TEST_F(SpeakerGroupSync, AnEditOfTheGroupPresetReachesEveryMember)
{
    const int a = insertSystem("A", 1, true);
    const int b = insertSystem("B", 1, true);
    const int plain = insertSystem("P", 1, false);
    const int id = insertGroup({a, b});
    const int mixed = insertGroup({a, plain});
    reload();
    SpeakerGroupObject *group = this->group(id);
    Tebik::DPreset *shown = group->groupPreset();
    // These members keep the presets they were inserted with, so the count is not one set by
    // useSpeakerPreset.
    ASSERT_EQ(bandCount(shown), 8);
    ASSERT_TRUE(eqInSync(group));

    shown->setValue(band(2, "gain"), 6.5);
    EXPECT_EQ(system(a)->dspPreset()->value(band(2, "gain")).toDouble(), 6.5);
    EXPECT_EQ(system(b)->dspPreset()->value(band(2, "gain")).toDouble(), 6.5);
    shown->setValue(band(2, "active"), true, false);
    EXPECT_TRUE(system(b)->dspPreset()->value(band(2, "active")).toBool());
    flush();
    EXPECT_TRUE(eqInSync(group));

    // A plain member has no EQ, so its group shows none and nothing differs.
    SpeakerGroupObject *other = this->group(mixed);
    // The first member has bands, but the plain one has none, and that is enough for the group to
    // show 0. With nothing to compare, the states below read as in sync, so true does not mean
    // that the members hold equal filters.
    EXPECT_EQ(other->eqBandCount(), 0);
    EXPECT_EQ(bandCount(other->groupPreset()), 0);
    EXPECT_TRUE(eqInSync(other));
    EXPECT_TRUE(beamInSync(other));
    EXPECT_TRUE(other->beamFiltersInSync());
    EXPECT_FALSE(other->allMembersHaveInputFir());
    EXPECT_TRUE(group->allMembersHaveInputFir());
    // A member without a preset keeps its place as a null pointer. The list stays parallel to the
    // members, and callers must check each entry.
    EXPECT_EQ(other->memberPresets(), (QList<Tebik::DPreset *>{system(a)->dspPreset(), nullptr}));
}

// ---------------------------------------------------------------------------
// Gain and input FIR

TEST_F(SpeakerGroupSync, GainGoesToEveryMemberThatHasIt)
{
    const int a = insertSystem("A", 1, true);
    const int b = insertSystem("B", 1, true);
    const int plain = insertSystem("P", 1, false);
    const int id = insertGroup({a, b, plain});
    reload();
    SpeakerGroupObject *group = this->group(id);
    system(a)->dspPreset()->setValue(inputGain(), -3.0);
    // The plain member has no gain, so nothing is common.
    EXPECT_FALSE(group->value(QStringLiteral("calc.in.gain")).isValid());

    // The plain member is still in the group here. It must not stop the value from reaching B.
    group->setValue(QStringLiteral("calc.in.gain"), SpeakerGroupObject::syncParamValue(system(a), "in.gain"));
    EXPECT_EQ(system(b)->dspPreset()->value(inputGain()).toDouble(), -3.0);
    // An invalid value changes nothing.
    group->setValue(QStringLiteral("calc.in.gain"), QVariant());
    EXPECT_EQ(system(b)->dspPreset()->value(inputGain()).toDouble(), -3.0);

    // Once the plain member has left, both remaining members have -3.0, so the common gain becomes
    // valid.
    group->removeMember(system(plain));
    EXPECT_EQ(group->value(QStringLiteral("calc.in.gain")).toDouble(), -3.0);
}

// The neutral impulse has 1024 taps, 1023 of them zero and a single 1.0, so it replaces the two
// taps written before in length as well as in content. The plain member has no preset and must be
// passed over.
TEST_F(SpeakerGroupSync, ResettingInputFirsWritesTheNeutralImpulse)
{
    const int a = insertSystem("A", 1, true);
    const int plain = insertSystem("P", 1, false);
    const int id = insertGroup({a, plain});
    reload();
    Tebik::DPreset *preset = system(a)->dspPreset();
    preset->setValue(inputFir(), firOf({0.25f, 0.5f}));
    group(id)->resetMemberInputFirs();
    const QList<float> taps = preset->value(inputFir()).value<Tebik::FloatVector>();
    ASSERT_EQ(taps.size(), 1024);
    EXPECT_EQ(std::count(taps.cbegin(), taps.cend(), 0.0f), 1023);
    EXPECT_EQ(std::count(taps.cbegin(), taps.cend(), 1.0f), 1);
}

// ---------------------------------------------------------------------------
// Beam filters

TEST_F(SpeakerGroupSync, BeamFiltersAgreeWhenEveryOutputFirHasTheSameTaps)
{
    struct Case
    {
        const char *what;
        std::function<void(Tebik::DPreset *, Tebik::DPreset *)> change;
        bool inSync;
    };
    const Tebik::TIAddr device{QStringLiteral("device")};
    const std::vector<Case> cases{
        {"the same taps", [](Tebik::DPreset *, Tebik::DPreset *) {}, true},
        {"one tap differs",
         [](Tebik::DPreset *, Tebik::DPreset *second) { second->setValue(outputFir(0), firOf({0.5f, 0.25f, 0.126f})); },
         false},
        {"one tap more",
         [](Tebik::DPreset *, Tebik::DPreset *second) {
             second->setValue(outputFir(0), firOf({0.5f, 0.25f, 0.125f, 0.0f}));
         },
         false},
        {"another output count",
         [device](Tebik::DPreset *, Tebik::DPreset *second) {
             second->setChildCount(device, QStringLiteral("output"), 2);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int a = insertSystem("A", 1, true);
        const int b = insertSystem("B", 1, true);
        const int id = insertGroup({a, b});
        reload();
        Tebik::DPreset *first = system(a)->dspPreset();
        Tebik::DPreset *second = system(b)->dspPreset();
        // Both members start with the same taps, so the change of the case alone decides the
        // result.
        for (Tebik::DPreset *preset : {first, second})
            preset->setValue(outputFir(0), firOf({0.5f, 0.25f, 0.125f}));
        c.change(first, second);
        // Asked directly, the group compares the presets as they are now. The state read below is
        // checked after the flush.
        EXPECT_EQ(group(id)->beamFiltersInSync(), c.inSync);
        flush();
        EXPECT_EQ(beamInSync(group(id)), c.inSync);
    }
}

// The members get the source's taps but not its full origin. Algorithm 3 stays 3 and the filter
// state becomes Off, while algorithm 2 turns into 4 with the state NotReproducible. The source
// keeps its algorithm, version and state.
TEST_F(SpeakerGroupSync, SyncingBeamFiltersCopiesTheFirsAndMarksWhereTheyCameFrom)
{
    struct Case
    {
        int sourceAlgorithm;
        int algorithm;
        int state;
    };
    for (const Case &c : {Case{3, 3, Dad::Off}, Case{2, 4, Dad::NotReproducible}}) {
        SCOPED_TRACE(c.sourceAlgorithm);
        const int a = insertSystem("A", 1, true);
        const int b = insertSystem("B", 1, true);
        const int d = insertSystem("C", 1, true);
        const int plain = insertSystem("P", 1, false);
        // The plain member stands before the last beam system, so the copy must skip it and go on
        // to reach that one.
        const int id = insertGroup({a, b, plain, d});
        // Holds the same beam systems without the plain one. The mixed group reads as in sync
        // before and after, so agreement can be observed just through this second group.
        const int beamsOnly = insertGroup({a, b, d});
        reload();
        Tebik::DPreset *source = system(a)->dspPreset();
        source->setValue(outputFir(0), firOf({0.75f, -0.25f}));
        source->setValue(kAlgorithmId, c.sourceAlgorithm);
        // The source has version 7 and B has 5. Both receiving members must end at 0, which shows
        // that the version is neither copied nor left as it was.
        source->setValue(kAlgorithmVersion, 7);
        system(a)->setFilterState(Dad::UpToDate);
        system(b)->dspPreset()->setValue(kAlgorithmVersion, 5);
        SpeakerGroupObject *group = this->group(id);
        // A member without beam filters leaves nothing to compare.
        EXPECT_TRUE(group->beamFiltersInSync());
        // The source's taps have been written to A alone, so B and C still differ from it.
        ASSERT_FALSE(this->group(beamsOnly)->beamFiltersInSync());

        group->setValue(QStringLiteral("calc.beam"), SpeakerGroupObject::syncParamValue(system(a), "beam"));
        for (int member : {b, d}) {
            Tebik::DPreset *preset = system(member)->dspPreset();
            EXPECT_EQ(preset->value(outputFir(0)).value<Tebik::FloatVector>(), (QList<float>{0.75f, -0.25f}));
            EXPECT_EQ(preset->value(kAlgorithmId).toInt(), c.algorithm);
            EXPECT_EQ(preset->value(kAlgorithmVersion).toInt(), 0);
            EXPECT_EQ(system(member)->filterState(), c.state);
        }
        EXPECT_EQ(source->value(kAlgorithmId).toInt(), c.sourceAlgorithm);
        EXPECT_EQ(source->value(kAlgorithmVersion).toInt(), 7);
        EXPECT_EQ(system(a)->filterState(), Dad::UpToDate);
        EXPECT_TRUE(this->group(beamsOnly)->beamFiltersInSync());
        flush();
        EXPECT_TRUE(beamInSync(this->group(beamsOnly)));
    }
}

// ---------------------------------------------------------------------------
// Names and texts of the sync dialog

TEST_F(SpeakerGroupSync, ParametersHaveTheirNames)
{
    const std::vector<std::pair<const char *, const char *>> names{{"in.gain", "Gain"},
                                                                   {"in.eq", "EQ"},
                                                                   {"rigging", "Rigging"},
                                                                   {"mbrs.ls.pos_z", "Height"},
                                                                   {"beam", "Beam Filters"},
                                                                   {"anything", "Beam Filters"}};
    for (const auto &name : names)
        EXPECT_EQ(SpeakerGroupObject::syncParamName(QString::fromLatin1(name.first)), QString::fromLatin1(name.second));
}

// Numbers are padded on the left, so texts listed below each other line up: the gain to five
// characters, as in " -3.0", and the height to six, as in "  7.50" and "-12.25".
TEST_F(SpeakerGroupSync, EachMembersValueHasItsText)
{
    const int a = insertSystem("A", 2, true, {0, 0, 7.5, 0});
    const int plain = insertSystem("P", 2, false, {0, 0, -12.25, 0});
    reload();
    LoudspeakerSystemObject *beam = system(a);
    Tebik::DPreset *preset = beam->dspPreset();
    preset->setValue(inputGain(), -3.0);
    writeBand(preset, 0, true);
    // Replaces the values of writeBand, which would give 100 Hz, 0 dB and 1.5, so that sign and
    // rounding show in the text: 0.7 is written as 0.70.
    preset->setValue(band(0, "frequency"), 1000.0);
    preset->setValue(band(0, "gain"), -3.0);
    preset->setValue(band(0, "quality"), 0.7);
    // Keeps the values of writeBand for n = 1, which are 200 Hz, 0.5 dB and 1.5. Only the type
    // changes below, and the inactive band must still get its line, marked as off.
    writeBand(preset, 1, false);
    preset->setValue(band(1, "eqtype"), 2);

    EXPECT_EQ(SpeakerGroupObject::syncParamText(beam, "in.gain"), QStringLiteral(" -3.0 dB"));
    EXPECT_EQ(SpeakerGroupObject::syncParamText(beam, "mbrs.ls.pos_z"), QStringLiteral("  7.50 m"));
    EXPECT_EQ(SpeakerGroupObject::syncParamText(system(plain), "mbrs.ls.pos_z"), QStringLiteral("-12.25 m"));
    const QStringList lines = SpeakerGroupObject::syncParamText(beam, "in.eq").split(QLatin1Char('\n'));
    // There is one line for each band of the preset, also for those not written here. The
    // assertion stops the test before at() could reach beyond a shorter list.
    ASSERT_EQ(lines.size(), bandCount(preset));
    EXPECT_EQ(lines.at(0), QStringLiteral("Bell  (on): f=1000.0Hz, g=-3.0dB, q=0.70"));
    EXPECT_EQ(lines.at(1), QStringLiteral("HP6  (off): f=200.0Hz, g=0.5dB, q=1.50"));
    // Compares with the text of the effective state, which the member works out itself, so the
    // test does not fix which state that is.
    EXPECT_EQ(SpeakerGroupObject::syncParamText(beam, "beam"), Dad::beamFilterStateText(beam->effectiveFilterState()));
    EXPECT_EQ(SpeakerGroupObject::syncParamText(beam, "rigging"), beam->config().debugText());

    // A plain system has no DSP of its own.
    EXPECT_EQ(SpeakerGroupObject::syncParamText(system(plain), "in.gain"), QStringLiteral("-"));
    EXPECT_EQ(SpeakerGroupObject::syncParamText(system(plain), "in.eq"), QStringLiteral("-"));

    // In a locale with a decimal comma the numbers follow it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SpeakerGroupObject::syncParamText(beam, "in.gain"), QStringLiteral(" -3,0 dB"));
}
