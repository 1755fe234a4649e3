// The speaker definitions built into the application: every archive of
// ":/vendor/speaker_library" loads through the speaker library and builds
// its radiators, and the installed library lists them as the application's.
#include "logcapture.h"
#include "waituntil.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/radiators/compositeradiator.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"
#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/virtualdevicespec.h"
#include "tebil/simulation/amplifierfilterchains.h"
#include "tebil/speakerdefs/archive/dsdinfo.h"
#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"
#include "zuv/app/appresources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const Tebil::DCRUniversal &repository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

//! The radiator of the filter setting, once its build has finished; an empty composite when it was cancelled.
Tebik::CompositeRadiator builtRadiator(const Tebil::SpeakerComponentDescription &component, int setting)
{
    QFuture<Tebik::CompositeRadiator> future = component.radiator(setting);
    if (!ZuvTest::waitUntil([&] { return future.isFinished(); }, 60000)) {
        ADD_FAILURE() << "the radiator of setting " << setting << " was not built within a minute";
        return Tebik::CompositeRadiator();
    }
    if (future.isCanceled() || future.resultCount() == 0)
        return Tebik::CompositeRadiator();
    return future.result();
}

TEST(BuiltInSpeakerLibrary, EveryArchiveLoadsCompleteAndBuildsItsRadiators)
{
    Zuv::initAppResources();
    ASSERT_TRUE(Tebil::hasBuiltInSpeakerLib());
    const QDir folder = *Tebil::builtInSpeakerLibFolder();
    const QStringList archives = folder.entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(archives, (QStringList{"generic.preset_lib.tvsd", "zuv.bc16.tvsd", "zuv.la8.tvsd", "zuv.ps12.tvsd",
                                     "zuv.sub18.tvsd"}));
    for (const QString &archive : archives) {
        SCOPED_TRACE(archive.toStdString());
        ZuvTest::LogCapture log;
        Tebil::SpeakerLibrary library(&repository());
        QString dsdId;
        ASSERT_NO_THROW(dsdId = library.loadDescriptor(folder.filePath(archive)).first);
        EXPECT_EQ(dsdId + QStringLiteral(".tvsd"), archive);
        const Tebil::DsdInfo::Entry info = library.dsdInfoFor(dsdId);
        EXPECT_TRUE(info.complete);
        // The beam column is of the beam-steering arrays' vendor, as the demo devices' column is; the speaker
        // preset library of the demo amplifier's.
        const int vendor = archive == QStringLiteral("zuv.bc16.tvsd")            ? 29
                           : archive == QStringLiteral("generic.preset_lib.tvsd") ? 4
                                                                                  : 1;
        EXPECT_EQ(info.vendorId, vendor);
        EXPECT_FALSE(log.contains(QtWarningMsg, QString())) << log.lines().join('\n').toStdString();
        // The speaker preset library describes presets of the others and no loudspeaker.
        if (dsdId == Tebik::genericPresetLibName) {
            EXPECT_TRUE(library.systemIds().isEmpty());
            EXPECT_TRUE(library.xovPresetLibDescription(dsdId));
            continue;
        }
        ASSERT_EQ(library.systemIds().size(), 1);
        for (const QString &componentId : library.componentIds()) {
            const Tebil::SpeakerComponentDescription component = library.component(componentId);
            const Tebik::CompositeRadiator radiator = builtRadiator(component, 0);
            EXPECT_EQ(int(radiator.radiators().size()), component.elementCount()) << componentId.toStdString();
            EXPECT_GT(component.elementCount(), 0) << componentId.toStdString();
        }
    }
}

TEST(BuiltInSpeakerLibrary, TheFolderItIsWrittenToHoldsOnlyItsArchivesAndLoadsWithoutAnError)
{
    // The build writes the archives into a folder that is a speaker library of its own: the demo
    // scenario and the benchmarks are made from it, and every file there is read as an archive.
    Zuv::initAppResources();
    const QDir written(QStringLiteral(ZUV_BUILTIN_SPEAKER_FOLDER));
    ASSERT_TRUE(written.exists()) << written.path().toStdString();
    EXPECT_EQ(written.entryList(QDir::Files, QDir::Name),
              Tebil::builtInSpeakerLibFolder()->entryList(QDir::Files, QDir::Name));
    QTemporaryDir appData;
    ZuvTest::LogCapture log;
    Tebil::ProperSpeakerLibrary library(QDir(appData.path()), &repository(), nullptr, written.path());
    library.reload();
    EXPECT_FALSE(log.contains(QtWarningMsg, QString())) << log.lines().join('\n').toStdString();
    EXPECT_EQ(library.dsdIds(), (QStringList{"generic.preset_lib", "zuv.bc16", "zuv.la8", "zuv.ps12", "zuv.sub18"}));
}

TEST(BuiltInSpeakerLibrary, TheBoxesCarrySpeakerPresetsOfTheirWays)
{
    Zuv::initAppResources();
    const QDir folder = *Tebil::builtInSpeakerLibFolder();
    QTemporaryDir copies;
    // Channel categories: 2 SUB, 3 LF, 7 HF. The crossovers of the boxes' ways are fourth-order
    // Linkwitz-Riley filters; a preset that narrows the range adds a second-order high pass to its
    // lowest way.
    const struct
    {
        const char *dsdId;
        const char *component;
        QStringList presets;
        QList<int> nominalBand;
        QList<int> ways;
        QList<QStringList> crossovers;
    } cases[] = {
        {"zuv.ps12", "ps12", {"Default", "Stage Monitor"}, {60, 18000}, {3, 7},
         {{"low pass 1600 Hz, order 4"}, {"high pass 1600 Hz, order 4"}}},
        {"zuv.la8", "la8", {"Default"}, {70, 18000}, {3, 7},
         {{"low pass 1100 Hz, order 4"}, {"high pass 1100 Hz, order 4"}}},
        {"zuv.sub18", "sub18", {"Default", "Infra Cut"}, {32, 140}, {2}, {{"low pass 120 Hz, order 4"}}},
    };
    const QMap<QString, QString> rangeHighPass{{"monitor", "high pass 80 Hz, order 2"},
                                               {"infracut", "high pass 35 Hz, order 2"}};
    // The active filters of an output, as "low pass 1600 Hz, order 4".
    const auto activeFilters = [](const Tebik::DPreset &preset, int way) {
        QStringList filters;
        const Tebik::TreeItem *output = preset.item(Tebik::TIAddr{"device", "output", way});
        if (!output)
            return filters;
        for (const Tebik::TreeItem *filter : output->children(QStringLiteral("filter"))) {
            if (!filter->childValue(QStringLiteral("active")).toBool())
                continue;
            const int type = filter->childValue(QStringLiteral("filtertype")).toInt();
            filters << QStringLiteral("%1 %2 Hz, order %3")
                           .arg(type == 0 ? QStringLiteral("low pass") : type == 1 ? QStringLiteral("high pass")
                                                                                   : QStringLiteral("type %1").arg(type))
                           .arg(filter->childValue(QStringLiteral("frequency")).toDouble())
                           .arg(filter->childValue(QStringLiteral("order")).toInt());
        }
        filters.sort();
        return filters;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dsdId);
        const QString archive = QString::fromLatin1(c.dsdId) + QStringLiteral(".tvsd");
        Tebil::SpeakerLibrary library(&repository());
        ASSERT_NO_THROW(library.loadDescriptor(folder.filePath(archive)));
        ASSERT_TRUE(library.presetDb(QLatin1String(c.dsdId)));
        const Tebik::XoverPresetInfoList list = library.presetInfoMap().value(QLatin1String(c.dsdId));
        EXPECT_EQ(list.totalPresetCount(), c.presets.size());
        QStringList names;
        for (const char *id : {"default", "monitor", "infracut"}) {
            const Tebik::XoverPresetId key{QLatin1String(id), QLatin1String(c.component), QStringLiteral("yx.demo")};
            if (!list.contains(key))
                continue;
            const Tebik::XoverPresetInfoList::Info info = list.presetInfo(key);
            names << info.presetDisplayName;
            EXPECT_EQ(info.productLineName, QStringLiteral("Demo Speakers"));
            // One output per way, as the browser lists them and amplifier channels refer to them.
            EXPECT_EQ(info.channelCategories, c.ways) << id;
            // Stamped as the Designer's export stamps: the browser shows the hash.
            EXPECT_TRUE(info.exportStamp) << id;
        }
        EXPECT_EQ(names, c.presets);
        // Each preset names the band its drivers cover, as the browser shows it.
        const std::shared_ptr<const Tebil::DbManager> db = library.presetDb(QLatin1String(c.dsdId));
        for (int row = 0; row < db->presetModel()->presetCount(); ++row) {
            const std::unique_ptr<Tebik::DPreset> preset = db->presetModel()->presetAt(row, false);
            ASSERT_TRUE(preset);
            const QList<int> band{
                preset->value(Tebik::TIAddr{"device", "speaker-meta", "nominal-band", 0}).toInt(),
                preset->value(Tebik::TIAddr{"device", "speaker-meta", "nominal-band", 1}).toInt()};
            EXPECT_EQ(band, c.nominalBand) << row;
            // The two ways part at their crossover: a low pass on the low way, a high pass on the high way.
            const QString presetId =
                preset->value(Tebik::TIAddr{"device", "speaker-meta", "preset-id", 0}).toString();
            for (int way = 0; way < c.ways.size(); ++way) {
                QStringList expected = c.crossovers.at(way);
                if (way == 0 && rangeHighPass.contains(presetId))
                    expected << rangeHighPass.value(presetId);
                expected.sort();
                EXPECT_EQ(activeFilters(*preset, way), expected) << presetId.toStdString() << "/" << way;
            }
        }
        // The preset browser opens the archive as a file of the user's.
        const QString copy = copies.filePath(archive);
        ASSERT_TRUE(QFile::copy(folder.filePath(archive), copy));
        EXPECT_TRUE(Tebil::makeDsdFileFacade(&repository(), copy));
    }
}

TEST(BuiltInSpeakerLibrary, ItsSpeakerPresetLibraryListsEveryPresetWithTheSignatureOfItsDatabase)
{
    Zuv::initAppResources();
    QTemporaryDir appData;
    Tebil::ProperSpeakerLibrary library(QDir(appData.path()), &repository());
    library.reload();
    const Tebil::DsdPresetLibFacade facade(&library, Tebik::genericPresetLibName, nullptr);
    ASSERT_TRUE(facade.dsdInfo());
    const Tebil::XovPresetLibDescription *description = facade.presetLibDescription();
    ASSERT_TRUE(description);
    EXPECT_EQ(description->manufacturerNames(), (QList<QPair<QString, QString>>{{"yx", "Morvenhal"}}));
    QStringList keys;
    for (const Tebik::XoverPresetId &id : Tebil::flattenTripleLists(*description))
        keys << id.productLineId + "/" + id.speakerComponentId + "/" + id.presetId;
    EXPECT_EQ(keys, (QStringList{"yx.demo/la8/default", "yx.demo/ps12/default", "yx.demo/ps12/monitor",
                                 "yx.demo/sub18/default", "yx.demo/sub18/infracut"}));
    EXPECT_TRUE(facade.hasAllSignatures());
    QList<const Tebik::DPreset *> presets;
    ASSERT_NO_THROW(presets = facade.referencedPresets());
    EXPECT_EQ(presets.size(), keys.size());
    // It serves the demo amplifier's type, and only that: "Update Preset Library..." installs it there.
    const struct
    {
        Tebik::DeviceSpecMini type;
        bool served;
    } devices[] = {
        {Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}), true},
        {Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(177), {2}), false},
        {Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {2}), false},
    };
    for (const auto &device : devices) {
        const Tebil::Amp2GlobalPresetLib *served = facade.preset(device.type);
        EXPECT_EQ(served != nullptr, device.served) << device.type.toString().toStdString();
        if (served) {
            EXPECT_EQ(served->version(), *facade.dsdInfo());
        }
    }
    EXPECT_TRUE(facade.verifyExtraPresetLibs());
}

TEST(BuiltInSpeakerLibrary, TheDemoAmplifiersExampleChannelFindsBothWaysOfItsSpeakerPreset)
{
    Zuv::initAppResources();
    QTemporaryDir appData;
    Tebil::ProperSpeakerLibrary library(QDir(appData.path()), &repository());
    library.reload();
    Tebil::VirtualDeviceSpec spec = Tebil::defaultMockDeviceData(&repository());
    spec.setTypeId(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}));
    const std::unique_ptr<Tebik::MockDevice> amplifier = spec.createDevice(true);
    const Tebik::DPreset *live = static_cast<Tebil::Amp2MockDevice *>(amplifier.get())->livePreset();
    ASSERT_TRUE(live);
    ZuvTest::LogCapture log;
    // The channel's two outputs play the two ways of the two-way box's preset.
    const Tebik::AudioSystem::DSP dsp = Tebil::amplifier2Dsp(*live, Tebil::SpeakerLibPresetFinder(&library), true);
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("Unknown reference to SCCI")))
        << log.lines().join('\n').toStdString();
    ASSERT_TRUE(dsp.internal);
    ASSERT_GE(dsp.internal->outputFilters.size(), 2u);
    // The box's ways part at 1600 Hz through fourth-order Linkwitz-Riley filters: each way 6 dB down
    // there, and below a thousandth of its pass band at 100 Hz or 12 kHz, where the other way plays.
    const auto gainAt = [&dsp](std::size_t output, double hz) {
        return std::abs(dsp.internal->outputFilters[output]->response(2.0 * M_PI * hz));
    };
    const double low = gainAt(0, 100.0);
    const double high = gainAt(1, 12000.0);
    ASSERT_GT(low, 0.0) << "the low way is silent";
    ASSERT_GT(high, 0.0) << "the high way is silent";
    EXPECT_NEAR(gainAt(0, 1600.0) / low, 0.5, 0.03) << "the low way at the crossover";
    EXPECT_LT(gainAt(0, 12000.0) / low, 1e-3) << "the low way plays the highs";
    EXPECT_NEAR(gainAt(1, 1600.0) / high, 0.5, 0.03) << "the high way at the crossover";
    EXPECT_LT(gainAt(1, 100.0) / high, 1e-3) << "the high way plays the lows";
}

TEST(BuiltInSpeakerLibrary, HoldsAPointSourceALineArrayOnItsFrameASubwooferAndABeamColumn)
{
    Zuv::initAppResources();
    QTemporaryDir appData;
    Tebil::ProperSpeakerLibrary library(QDir(appData.path()), &repository());
    library.reload();
    EXPECT_EQ(library.dsdIds(), (QStringList{"generic.preset_lib", "zuv.bc16", "zuv.la8", "zuv.ps12", "zuv.sub18"}));
    for (const QString &id : library.dsdIds())
        EXPECT_TRUE(library.isBuiltIn(id)) << id.toStdString();

    const Tebil::SpeakerSystemDescription point = library.system(QStringLiteral("zuv.ps12.single"));
    EXPECT_EQ(point.systemCategory(), Tebil::SingleSpeaker);
    const Tebil::SpeakerSystemDescription line = library.system(QStringLiteral("zuv.la8.array"));
    EXPECT_EQ(line.systemCategory(), Tebil::LineArray);
    EXPECT_EQ(line.frameIds(), QStringList{"zuv.la8.frame"});
    EXPECT_EQ(line.componentIds(), QStringList{"zuv.la8.el"});
    EXPECT_TRUE(library.component(QStringLiteral("zuv.sub18.box")).isSub());
    const Tebil::SpeakerSystemDescription beam = library.system(QStringLiteral("zuv.bc16.column"));
    EXPECT_EQ(beam.systemCategory(), Tebil::ClusterWithDsp);
    EXPECT_TRUE(beam.hasOwnDsp());
    const Tebil::SpeakerComponentDescription column = library.component(QStringLiteral("zuv.bc16.col"));
    EXPECT_EQ(column.dspChannelCount(), 8);
    EXPECT_EQ(column.elementCount(), 8);
    EXPECT_EQ(beam.setup(QStringLiteral("single")).failureModes().size(), 2);
}

} // namespace

TEST(BuiltInSpeakerLibrary, ItsAmplifierPresetsPlayEverySpeakerPresetTheDemoAmplifierCanRun)
{
    Zuv::initAppResources();
    QTemporaryDir appData;
    Tebil::ProperSpeakerLibrary library(QDir(appData.path()), &repository());
    library.reload();
    const Tebil::DsdPresetLibFacade facade(&library, Tebik::genericPresetLibName, nullptr);
    const Tebil::Amp2GlobalPresetLib *lib = facade.preset(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}));
    ASSERT_TRUE(lib);
    EXPECT_TRUE(lib->verifyHashes());
    // Per speaker preset of the library, in its order: the channels the four outputs take, and the way each
    // output plays (true: the low one, which is loud at 60 Hz and quiet at 12 kHz).
    const struct
    {
        const char *name;
        const char *speakerPreset;
        int channels;
        std::vector<bool> lowWays;
    } cases[] = {
        {"LA8 Default", "yx.demo/la8/default", 2, {true, false}},
        {"PS12 Default", "yx.demo/ps12/default", 2, {true, false}},
        {"PS12 Stage Monitor", "yx.demo/ps12/monitor", 2, {true, false}},
        {"SUB18 Default", "yx.demo/sub18/default", 4, {true}},
        {"SUB18 Infra Cut", "yx.demo/sub18/infracut", 4, {true}},
    };
    ASSERT_EQ(lib->presetCount(), int(std::size(cases)));
    const Tebik::TIAddr device{"device"};
    for (int i = 0; i < lib->presetCount(); ++i) {
        const auto &c = cases[i];
        const Tebik::DPreset *preset = lib->presetAt(i);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preset->configTypeId(), 4001);
        EXPECT_EQ(preset->value(device.child("name")).toString(), QLatin1String(c.name));
        ASSERT_EQ(preset->childCount(device, "input"), c.channels);
        for (int channel = 0; channel < c.channels; ++channel) {
            const Tebik::TIAddr ref = device.child("input", channel).child("speaker-preset-ref");
            EXPECT_EQ(QStringList({preset->value(ref.child("product-line-id")).toString(),
                                   preset->value(ref.child("speaker-component-id")).toString(),
                                   preset->value(ref.child("preset-id")).toString()})
                          .join('/'),
                      QLatin1String(c.speakerPreset))
                << channel;
        }
        // Every output plays a way of its channel's speaker preset, as the simulation finds it in the library.
        ZuvTest::LogCapture log;
        const Tebik::AudioSystem::DSP dsp = Tebil::amplifier2Dsp(*preset, Tebil::SpeakerLibPresetFinder(&library), false);
        EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("Unknown reference"))) << log.lines().join('\n').toStdString();
        ASSERT_TRUE(dsp.internal);
        const std::size_t ways = c.lowWays.size();
        ASSERT_EQ(dsp.internal->outputFilters.size(), ways * std::size_t(c.channels));
        for (std::size_t output = 0; output < dsp.internal->outputFilters.size(); ++output) {
            const auto gainAt = [&](double hz) {
                return std::abs(dsp.internal->outputFilters[output]->response(2.0 * M_PI * hz));
            };
            const double low = gainAt(60.0);
            const double high = gainAt(12000.0);
            if (c.lowWays[output % ways])
                EXPECT_GT(low, 100.0 * high) << "output " << output;
            else
                EXPECT_GT(high, 100.0 * low) << "output " << output;
        }
    }
    // The loudspeaker that this amplifier cannot run is named, with the reason.
    const QStringList notes = lib->changelogDescriptions()->value(lib->version());
    QStringList unrunnable;
    for (const QString &note : notes) {
        if (note.startsWith(QLatin1String("No preset for ")))
            unrunnable << note;
    }
    EXPECT_EQ(unrunnable, QStringList{"No preset for Demo Beam Column 16: it has no speaker preset; its own processing "
                                      "(device type 273) sets each of its channels."});
}
