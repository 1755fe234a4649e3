// The add-channel wizard's working copy, the speaker library files it takes
// by drop and what it says before presets are deleted, over presets of the
// amplifier type of the real configuration repository and a real crossover
// preset list.
#include "tebil/zlinecon/addchannelworkcopy.h"

#include "archivefixture.h"

#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"

#include <gtest/gtest.h>

using Tebik::TIAddr;
using Tebik::XoverPresetId;

namespace {

// Turns a Latin-1 literal into the QString that tree addresses and child lookups take.
QString tag(const char *t)
{
    return QString::fromLatin1(t);
}

/*!
 * An amplifier preset with three channels, "A" on output 0, "B" unused and
 * "C" on outputs 1 and 2; every other output unrouted.
 */
std::unique_ptr<Tebik::DPreset> threeChannels()
{
    // The vendor and type pair 4 and 176 is the one the library fit test below expects to fit.
    std::unique_ptr<Tebik::DPreset> preset = Tebil::createDefaultPresetForType(
        &ArchiveFixture::repository(), Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}));
    // The count is set before the names, because the loop below writes to the input items 0 to 2
    // and needs them to be there.
    preset->setChildCount(TIAddr{tag("device")}, tag("input"), 3);
    const char *names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
        preset->setValue(Tebik::deviceInputAddr(i).child(tag("name")), QString::fromLatin1(names[i]));
    const int outputs = Tebik::deviceOutputCount(*preset);
    // Output 0 refers to channel 0, outputs 1 and 2 to channel 2, and the rest get 255, which
    // stands for no channel. Index 1 is not written anywhere, and that is what makes "B" unused.
    for (int k = 0; k < outputs; ++k)
        preset->setValue(Tebik::deviceOutputAddr(k).child(tag("input-ref")), k == 0 ? 0 : k < 3 ? 2 : 255);
    return preset;
}

} // namespace

// Preparing the copy drops "B", so "C" moves from index 2 to 1 and the new channel lands on index
// 2. The total is 3 - 1 + 1 = 3, the same as before, so the count alone would not show that
// anything happened; the name and the output reference do.
TEST(WizardWorkCopy, ANewChannelFollowsTheUsedOnesWithThreeActiveBandsAndNoInput)
{
    std::unique_ptr<Tebik::DPreset> work = threeChannels();
    const TIAddr channel = ZlineCon::prepareWizardChannel(*work, std::nullopt);
    EXPECT_EQ(channel, Tebik::deviceInputAddr(2));
    EXPECT_EQ(work->childCount(TIAddr{tag("device")}, tag("input")), 3);
    EXPECT_EQ(work->value(Tebik::deviceInputAddr(1).child(tag("name"))).toString(), "C") << "the unused channel is gone";
    // Output 1 referred to index 2 before the call. The reference has to move along with "C",
    // otherwise the output would feed from the new channel that now sits at index 2.
    EXPECT_EQ(work->value(Tebik::deviceOutputAddr(1).child(tag("input-ref"))).toInt(), 1) << "renumbered";
    EXPECT_EQ(work->childCount(channel, tag("eq")), 3);
    const double frequencies[] = {200, 1000, 5000};
    for (int band = 0; band < 3; ++band) {
        EXPECT_DOUBLE_EQ(work->value(channel.child(tag("eq"), band).child(tag("frequency"))).toDouble(), frequencies[band]);
        EXPECT_TRUE(work->value(channel.child(tag("eq"), band).child(tag("active"))).toBool());
    }
    // Type 16 is the one the input button labels "Select Input", so a new channel starts without a
    // source.
    EXPECT_EQ(work->value(channel.child(tag("inputtype"))).toInt(), 16);
}

// The address passed in is 2 and the one returned is 1, so a caller has to go on with the returned
// address.
TEST(WizardWorkCopy, AnExistingChannelKeepsItsItemUnderItsNewNumber)
{
    std::unique_ptr<Tebik::DPreset> work = threeChannels();
    // Read before the call, while "C" is still at index 2. Comparing it afterwards shows that an
    // existing channel is not given the three starting bands of a new one.
    const int eqs = work->childCount(Tebik::deviceInputAddr(2), tag("eq"));
    const TIAddr channel = ZlineCon::prepareWizardChannel(*work, Tebik::deviceInputAddr(2));
    EXPECT_EQ(channel, Tebik::deviceInputAddr(1));
    EXPECT_EQ(work->value(channel.child(tag("name"))).toString(), "C");
    EXPECT_EQ(work->childCount(TIAddr{tag("device")}, tag("input")), 2) << "no channel added";
    EXPECT_EQ(work->childCount(channel, tag("eq")), eqs);
}

TEST(WizardDrops, SpeakerLibraryFilesByTheirSuffixAndTheirFitByVendorAndType)
{
    // The suffix is matched without regard to case and only the last one counts, so "X.ddd.zip" is
    // refused. A dot in a directory name does not matter, and "ddd" without a dot has no suffix.
    const struct
    {
        const char *path;
        bool accepted;
    } files[] = {{"/x/X.DDD", true}, {"X.Tvsd", true}, {"a.b/x.ddd", true}, {"X.zip", false},
                 {"X.ddd.zip", false}, {"ddd", false}, {"", false}};
    for (const auto &f : files)
        EXPECT_EQ(ZlineCon::isSpeakerLibraryFileName(QString::fromLatin1(f.path)), f.accepted) << f.path;

    using Fit = ZlineCon::SpeakerLibraryFit;
    EXPECT_EQ(ZlineCon::speakerLibraryFit(4, 176), Fit::Fits);
    EXPECT_EQ(ZlineCon::speakerLibraryFit(4, 177), Fit::NotSuitable);
    EXPECT_EQ(ZlineCon::speakerLibraryFit(4, 0), Fit::NotSuitable);
    // The vendor is decided before the type: 49 with the matching type 176 is NotSupported, not
    // NotSuitable.
    EXPECT_EQ(ZlineCon::speakerLibraryFit(49, 176), Fit::NotSupported);
    EXPECT_EQ(ZlineCon::speakerLibraryFit(255, 0), Fit::NotSupported);
}

TEST(WizardDeletion, UseByALiveChannelAndPresetsTheLibraryCannotRestore)
{
    // The infos differ only in their preset id, so line and component cannot tell them apart.
    const auto info = [](const char *preset) {
        Tebik::XoverPresetInfoList::Info i;
        i.productLineId = QStringLiteral("yx.line");
        i.productLineName = QStringLiteral("Line");
        i.speakerComponentId = QStringLiteral("top");
        i.speakerComponentName = QStringLiteral("Top");
        i.presetId = QString::fromLatin1(preset);
        i.presetDisplayName = i.presetId;
        i.channelCategories = {1};
        return i;
    };
    Tebik::XoverPresetInfoList device;
    for (const char *p : {"a", "b", "c"})
        device.addInfo(info(p));
    Tebik::XoverPresetInfoList library;
    library.addInfo(info("a"));
    Tebil::XoverPresetListModel model;
    model.setOwnPresetInfos(device);
    model.setPresetInfos({{QStringLiteral("lib"), library}});

    std::unique_ptr<Tebik::DPreset> live = threeChannels();
    const QList<Tebik::XoverPresetInfoList::Info> all = {info("a"), info("b"), info("c")};
    ZlineCon::XoverDeletionFacts facts = ZlineCon::xoverDeletionFacts(all, *live, model);
    EXPECT_FALSE(facts.inUse);
    EXPECT_EQ(facts.notInLibrary, 2);

    // The channel at index 1 is "B", which drives no output, yet its reference counts as use. The
    // id lists preset, component and product line, in that order.
    Tebil::writeSpeakerPresetRef(*live, Tebik::deviceInputAddr(1).child(tag("speaker-preset-ref")),
                                 XoverPresetId{"c", "top", "yx.line"});
    facts = ZlineCon::xoverDeletionFacts(all, *live, model);
    EXPECT_TRUE(facts.inUse);
    // The live preset still refers to "c", but "c" is not among the presets to delete, so nothing
    // is in use. Of the two, "a" is in the library and "gone" is in neither list, which gives 1.
    facts = ZlineCon::xoverDeletionFacts({info("a"), info("gone")}, *live, model);
    EXPECT_FALSE(facts.inUse);
    EXPECT_EQ(facts.notInLibrary, 1) << "a preset without a row is not in the library";
}
