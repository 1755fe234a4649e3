// The speaker definitions built into the application: every archive of
// ":/vendor/speaker_library" loads through the speaker library and builds
// its radiators, and the installed library lists them as the application's.
#include "logcapture.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebik/dsp/radiators/compositeradiator.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebil/mock/demomodeltable.h"
#include "tebil/speakerdefs/archive/dsdinfo.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"
#include "zuv/app/appresources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
    EXPECT_EQ(archives, (QStringList{"zuv.bc16.tvsd", "zuv.la8.tvsd", "zuv.ps12.tvsd", "zuv.sub18.tvsd"}));
    for (const QString &archive : archives) {
        SCOPED_TRACE(archive.toStdString());
        ZuvTest::LogCapture log;
        Tebil::SpeakerLibrary library(&repository());
        QString dsdId;
        ASSERT_NO_THROW(dsdId = library.loadDescriptor(folder.filePath(archive)).first);
        EXPECT_EQ(dsdId + QStringLiteral(".tvsd"), archive);
        const Tebil::DsdInfo::Entry info = library.dsdInfoFor(dsdId);
        EXPECT_TRUE(info.complete);
        EXPECT_EQ(info.vendorId, 1);
        EXPECT_FALSE(log.contains(QtWarningMsg, QString())) << log.lines().join('\n').toStdString();
        ASSERT_EQ(library.systemIds().size(), 1);
        for (const QString &componentId : library.componentIds()) {
            const Tebil::SpeakerComponentDescription component = library.component(componentId);
            const Tebik::CompositeRadiator radiator = builtRadiator(component, 0);
            EXPECT_EQ(int(radiator.radiators().size()), component.elementCount()) << componentId.toStdString();
            EXPECT_GT(component.elementCount(), 0) << componentId.toStdString();
        }
    }
}

TEST(BuiltInSpeakerLibrary, TheBoxesCarrySpeakerPresetsThatTheBrowserAndTheDemoAmplifiersShare)
{
    Zuv::initAppResources();
    const QDir folder = *Tebil::builtInSpeakerLibFolder();
    QTemporaryDir copies;
    const struct
    {
        const char *dsdId;
        const char *component;
        QStringList presets;
        QList<int> nominalBand;
    } cases[] = {
        {"zuv.ps12", "ps12", {"Default", "Stage Monitor"}, {60, 18000}},
        {"zuv.la8", "la8", {"Default"}, {70, 18000}},
        {"zuv.sub18", "sub18", {"Default", "Infra Cut"}, {32, 140}},
    };
    QList<Tebik::XoverPresetId> held;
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
            held << key;
            const Tebik::XoverPresetInfoList::Info info = list.presetInfo(key);
            names << info.presetDisplayName;
            EXPECT_EQ(info.productLineName, QStringLiteral("Demo Speakers"));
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
        }
        // The preset browser opens the archive as a file of the user's.
        const QString copy = copies.filePath(archive);
        ASSERT_TRUE(QFile::copy(folder.filePath(archive), copy));
        EXPECT_TRUE(Tebil::makeDsdFileFacade(&repository(), copy));
    }
    // Every crossover preset the demo amplifiers report is one of these.
    const QByteArray table = Tebil::demoModelTable();
    int records = 0;
    for (int offset = 4; offset + 152 <= table.size(); offset += 152 + 4 * quint8(table.at(offset + 2))) {
        const char *record = table.constData() + offset;
        // Fixed-width fields, zero-padded: read no further than each field's width.
        const auto field = [record](int at, int width) {
            return QString::fromLatin1(record + at, int(qstrnlen(record + at, uint(width))));
        };
        const Tebik::XoverPresetId key{field(88, 64), field(48, 40), field(8, 40)};
        EXPECT_TRUE(held.contains(key)) << key.productLineId.toStdString() << "/" << key.speakerComponentId.toStdString()
                                        << "/" << key.presetId.toStdString();
        ++records;
    }
    EXPECT_EQ(records, held.size());
}

TEST(BuiltInSpeakerLibrary, HoldsAPointSourceALineArrayOnItsFrameASubwooferAndABeamColumn)
{
    Zuv::initAppResources();
    QTemporaryDir appData;
    Tebil::ProperSpeakerLibrary library(QDir(appData.path()), &repository());
    library.reload();
    EXPECT_EQ(library.dsdIds(), (QStringList{"zuv.bc16", "zuv.la8", "zuv.ps12", "zuv.sub18"}));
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
