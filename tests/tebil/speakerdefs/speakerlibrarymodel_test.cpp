// The speaker library model over a real application-data folder: its rows,
// the verification of archives on the global thread pool, and installing
// and uninstalling archive files.

#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebil/speakerdefs/components/dspdefinition.h"

#include "tebik/preset/util/asyncfuture.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/exception.h"

#include "archivefixture.h"
#include "installeddefinitions.h"
#include "logcapture.h"
#include "testutil.h"
#include "waituntil.h"

#include <QDir>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

using namespace ArchiveFixture;
using namespace InstalledDefinitions;
using Tebil::SpeakerLibraryModel;
using VerifyResult = Tebil::SpeakerLibraryModel::VerifyResult;
using ZuvTest::LogCapture;
namespace Dad = Tebil::Dad;

namespace {

//! A definition whose loudspeaker "~.box" a category-4 system places.
QJsonObject speakerDefinition(const QString &dsdId, int version = 3)
{
    QJsonObject d = definition(dsdId, version);
    // The component gets two DSPs with model ids 11 and 12. A verification that runs through
    // therefore calls the preset builder twice, first for 11 and then for 12.
    d["speaker_components"] = QJsonArray{speakerComponent("~.box", {11, 12})};
    // The test presets need this system: the same component without one passes the verification
    // with a warning per DSP and no call of the builder.
    d["speaker_systems"] = QJsonArray{system("~.sys", "Box", 4, {setup("~.s", {element("~.box")})})};
    return d;
}

// One call of the preset builder, copied by value, so the tests can still look at it after the
// library with its DSP definitions has gone.
struct TestPresetBuild
{
    quint16 modelId;
    QString filterset;
    int configTypeId;
};

// Gives each test empty folders of its own. A test writes the installed archives first and then
// calls makeModel(), because the model's constructor loads them; files written later show after
// reload() or install().
class LibraryModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so a missing folder shows
        // here and not as a puzzling row count later.
        ASSERT_TRUE(QDir(mBuiltIn.path()).mkpath("vendor"));
        ASSERT_TRUE(QDir(mAppData.path()).mkpath("speaker_library"));
    }

    QString userFile(const QString &name) const { return mAppData.filePath("speaker_library/" + name); }
    QString builtInFile(const QString &name) const { return mBuiltIn.filePath("vendor/" + name); }

    //! An archive outside the library folders.
    QString source(const QJsonObject &descriptor, const QList<Entry> &more = {})
    {
        // The counter gives each archive its own name, source0.tvsd, then source1.tvsd, so one
        // test can verify or install several without overwriting an earlier one.
        const QString path = mSources.filePath(QStringLiteral("source%1.tvsd").arg(mCount++));
        writeDefinition(path, descriptor, more);
        return path;
    }

    // The model works on the fixture's folders and on a builder that records calls instead of
    // building presets. The builder captures this, so the model must not outlive the fixture; a
    // local variable of the test body meets that.
    std::unique_ptr<SpeakerLibraryModel> makeModel()
    {
        auto builder = [this](const Tebil::DspDefinition &dsp, const Tebik::DeviceConfigRepo *repository,
                              const Tebil::SpeakerLibrary *library, const QString &filterset, int configTypeId) {
            EXPECT_EQ(repository, &ArchiveFixture::repository());
            EXPECT_TRUE(library);
            // Recorded before the fault below is raised, so a build that throws still counts in
            // mBuilds.
            mBuilds.push_back({dsp.modelId, filterset, configTypeId});
            // Looked up at each call and not when the model is made, so a test may set the fault
            // after makeModel().
            if (mBuildFault)
                mBuildFault();
        };
        return std::make_unique<SpeakerLibraryModel>(QDir(mAppData.path()), &repository(), nullptr, builder,
                                                     mBuiltIn.filePath("vendor"));
    }

    // Waits for a verification whose radiators are built on the thread pool and returns its
    // result. It is meant for verifications that end with a result; one that is canceled fails the
    // expectations here.
    static VerifyResult settle(const QFuture<VerifyResult> &future)
    {
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return future.isFinished(); }, 30000));
        EXPECT_TRUE(Tebik::AsyncFuture::hasResult(future));
        return Tebik::AsyncFuture::hasResult(future) ? future.result() : VerifyResult{Dad::Unreadable, nullptr, {}};
    }

    // QTemporaryDir deletes its folder when the fixture goes, and each test has a new fixture, so
    // no installed archive carries over to another test.
    QTemporaryDir mAppData;
    QTemporaryDir mBuiltIn;
    QTemporaryDir mSources;
    int mCount = 0;
    // In call order, which the tests use to tell which DSP came first and how many were tried
    // before a fault.
    std::vector<TestPresetBuild> mBuilds;
    // Empty by default, and then the builder just records. A test puts a throwing function here to
    // make the first build fail.
    std::function<void()> mBuildFault;
};

} // namespace

// --- rows ---------------------------------------------------------------------------

TEST_F(LibraryModel, RowsAreTheSystemsInIdOrder)
{
    QJsonObject d = definition("ab");
    d["speaker_components"] = QJsonArray{speakerComponent("~.box")};
    // The systems stand in the descriptor as zz, aa, while the rows must come as aa, zz. The
    // system aa has an empty name, so its row shows the placeholder text.
    d["speaker_systems"] = QJsonArray{system("~.zz", "Zed", 1, {setup("~.s", {element("~.box")})}),
                                      system("~.aa", "", 1, {setup("~.s", {element("~.box")})})};
    writeDefinition(userFile("ab"), d);
    const auto model = makeModel();
    ASSERT_EQ(model->rowCount(), 2) << "the constructor loads the installed archives";
    EXPECT_EQ(model->data(model->index(0), Qt::UserRole), QVariant(QStringLiteral("ab.aa")));
    EXPECT_EQ(model->data(model->index(0), Qt::DisplayRole), QVariant(QStringLiteral("-- unknown --")));
    EXPECT_EQ(model->data(model->index(1), Qt::DisplayRole), QVariant(QStringLiteral("Zed")));
    EXPECT_FALSE(model->data(model->index(1), Qt::DecorationRole).isValid());
    EXPECT_EQ(model->systemDescription(1).id(), QStringLiteral("ab.zz"));

    // Row 5 of a model with two rows. Text, id and description must answer with the placeholder or
    // with empty values.
    const QModelIndex beyond = model->index(5);
    EXPECT_EQ(model->data(beyond, Qt::DisplayRole), QVariant(QStringLiteral("-- unknown --")));
    EXPECT_EQ(model->data(beyond, Qt::UserRole).toString(), QString());
    EXPECT_TRUE(model->systemDescription(5).id().isEmpty());
}

TEST_F(LibraryModel, ReloadShowsArchivesAddedSinceAsANewSetOfRows)
{
    const auto model = makeModel();
    // Attached before the first change, so it checks the signals and indexes of the reload as
    // well. In Fatal mode a breach of the model rules aborts the test program.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model->rowCount(), 0);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);

    QJsonObject d = definition("ab");
    d["speaker_components"] = QJsonArray{speakerComponent("~.box")};
    d["speaker_systems"] = QJsonArray{system("~.one", "One", 1, {setup("~.s", {element("~.box")})})};
    writeDefinition(userFile("ab"), d);
    model->reload();
    // One reset stands for the whole change, so views drop the indexes they hold and read all rows
    // again.
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0), Qt::DisplayRole), QVariant(QStringLiteral("One")));
}

// --- verification -------------------------------------------------------------------

namespace {

// A way to make an archive that cannot be loaded, and the state it must give. The archive is made
// by a function because the table is set up before the test, and its folder, exist.
struct LoadFailure
{
    // Becomes part of the test's name, so it must be unique in its table and made of letters,
    // digits and underscores.
    const char *name;
    std::function<QString(const QTemporaryDir &)> archive;
    Dad::DsdFileState state;
};

class VerifyLoadFailure : public LibraryModel, public ::testing::WithParamInterface<LoadFailure>
{
};

} // namespace

TEST_P(VerifyLoadFailure, EndsAtOnceWithoutLibrary)
{
    const auto model = makeModel();
    LogCapture log;
    const QFuture<VerifyResult> future = model->verify(GetParam().archive(mSources));
    // No waiting here: a failed load is decided inside verify(), before there is any radiator to
    // build on the thread pool.
    ASSERT_TRUE(future.isFinished());
    const VerifyResult result = future.result();
    EXPECT_EQ(result.state, GetParam().state);
    // Nothing was loaded, so there is no library to hand out. Failures after the load, as in the
    // tests below, do carry one.
    EXPECT_FALSE(result.library);
    EXPECT_TRUE(result.conflicts.isEmpty());
    EXPECT_TRUE(log.contains(QtDebugMsg, "Verifying")) << log.lines().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    LibraryModel, VerifyLoadFailure,
    ::testing::Values(
        LoadFailure{"Missing", [](const QTemporaryDir &dir) { return dir.filePath("missing.tvsd"); },
                    Dad::FileNotFound},
        LoadFailure{"NewerFormat",
                    [](const QTemporaryDir &dir) {
                        QJsonObject d = speakerDefinition("ab");
                        // The rest of the definition stays intact, so the format number alone
                        // turns the state into Incompatible instead of Unreadable.
                        d["format_version"] = 5;
                        writeDefinition(dir.filePath("f.tvsd"), d);
                        return dir.filePath("f.tvsd");
                    },
                    Dad::Incompatible},
        LoadFailure{"NoSystems",
                    [](const QTemporaryDir &dir) {
                        QJsonObject d = speakerDefinition("ab");
                        // The key itself is required. A definition that keeps the value given by
                        // definition(), with no system added, still verifies as Okay.
                        d.remove("speaker_systems");
                        writeDefinition(dir.filePath("s.tvsd"), d);
                        return dir.filePath("s.tvsd");
                    },
                    Dad::Unreadable}),
    [](const ::testing::TestParamInfo<LoadFailure> &info) { return std::string(info.param.name); });

TEST_F(LibraryModel, RadiatorsThatCannotStartMakeTheArchiveUnreadable)
{
    const auto model = makeModel();
    QJsonObject untyped = definition("ab");
    untyped["speaker_components"] = QJsonArray{minimalComponent("~.c")};
    LogCapture log;
    // result() blocks until the result is there, so settle() is not needed for a verification that
    // ends with a state.
    VerifyResult result = model->verify(source(untyped)).result();
    EXPECT_EQ(result.state, Dad::Unreadable);
    EXPECT_TRUE(result.library) << "the loaded library comes with the result";
    EXPECT_TRUE(log.contains(QtDebugMsg, "Unreadable:"));

    // Without filter settings nothing is built at load; the cut-off SPK entry fails the start.
    QJsonObject cut = definition("ab");
    QJsonObject component = speakerComponent("~.c", {});
    component["filter_settings"] = QJsonArray();
    component["element"] = QJsonObject{{"type", "piston"}, {"freq_resp_spk", "spk/cut.spk"}, {"radius", 0.05},
                                       {"filter", QJsonArray()}};
    cut["speaker_components"] = QJsonArray{component};
    // chopped(8) returns the data without its last eight bytes. The entry is thus found in the
    // archive, but its content ends too early.
    result = model->verify(source(cut, {{"spk/cut.spk", flatSpkFile().chopped(8)}})).result();
    EXPECT_EQ(result.state, Dad::Unreadable);
    EXPECT_TRUE(result.library);
    EXPECT_TRUE(log.contains(QtDebugMsg, "Measurement unreadable:")) << log.lines().join('\n').toStdString();
}

TEST_F(LibraryModel, AFailingRadiatorBuildCancelsTheVerification)
{
    QJsonObject d = definition("ab");
    QJsonObject component = speakerComponent("~.box");
    // The element names the measurement "m", which is declared below, but the folder "missing"
    // that should hold its data is not put into the archive.
    component["element"] = QJsonObject{{"type", "measured"},   {"measurement", "m"}, {"filter", QJsonArray{"bypass"}},
                                       {"max_power_aes", 200}, {"impedance", 8}};
    d["speaker_components"] = QJsonArray{component};
    d["measurements"] = QJsonArray{QJsonObject{{"measurement_id", "m"},  {"symmetry", "axial"},
                                               {"angle_step_h_deg", 90}, {"angle_v_deg", 0},
                                               {"measurement_voltage", 1.0}, {"spk_dir", "missing"}}};
    const auto model = makeModel();
    const QFuture<VerifyResult> future = model->verify(source(d));
    // Waits by itself instead of through settle(), which would report the missing result as a
    // failure.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return future.isFinished(); }, 30000));
    // Unlike a radiator that cannot start, one that fails while it is built leaves no state at
    // all. Callers have to check for cancellation or for a result before they call result().
    EXPECT_TRUE(future.isCanceled());
    EXPECT_FALSE(Tebik::AsyncFuture::hasResult(future));
}

namespace {

// An exception type thrown by the preset builder, with the state and the log message it must turn
// into.
struct BuildFault
{
    const char *name;
    std::function<void()> raise;
    Dad::DsdFileState state;
    // Part of the expectation: the two errors about the definition's content are logged as debug
    // messages, the unhandled exception as a warning.
    QtMsgType level;
    const char *logged;
};

class VerifyBuildFault : public LibraryModel, public ::testing::WithParamInterface<BuildFault>
{
};

} // namespace

TEST_P(VerifyBuildFault, EndsTheVerificationWithItsState)
{
    const auto model = makeModel();
    mBuildFault = GetParam().raise;
    LogCapture log;
    const QFuture<VerifyResult> future = model->verify(source(speakerDefinition("ab")));
    // The presets are built inside verify() itself, so a fault there has ended the verification by
    // the time the future is returned.
    ASSERT_TRUE(future.isFinished());
    const VerifyResult result = future.result();
    EXPECT_EQ(result.state, GetParam().state);
    EXPECT_TRUE(result.library);
    EXPECT_TRUE(result.conflicts.isEmpty());
    // The definition has two DSPs, 11 and 12. One recorded call means that 11 failed and 12 was
    // not tried.
    EXPECT_EQ(mBuilds.size(), 1u) << "the first fault ends it";
    EXPECT_TRUE(log.contains(GetParam().level, GetParam().logged)) << log.lines().join('\n').toStdString();
}

// A bad item value means Incompatible, while a configuration error and an unhandled exception mean
// Unreadable. The last case carries no inner exception, so its log line can only speak of an
// unknown one.
INSTANTIATE_TEST_SUITE_P(
    LibraryModel, VerifyBuildFault,
    ::testing::Values(
        BuildFault{"TreeItemError", [] { throw Tebik::IllegalItemData(QVariant(3), QStringLiteral("gain")); },
                   Dad::Incompatible, QtDebugMsg, "DSP filter definition incompatible:"},
        BuildFault{"ConfigurationError",
                   [] { throw Tebik::ConfigurationError(QStringLiteral("filter"), QStringLiteral("no such")); },
                   Dad::Unreadable, QtDebugMsg, "While building preset:"},
        BuildFault{"Unhandled", [] { throw QUnhandledException(); }, Dad::Unreadable, QtWarningMsg,
                   "UnhandledException during attempted preset build: Unknown exception"}),
    [](const ::testing::TestParamInfo<BuildFault> &info) { return std::string(info.param.name); });

TEST_F(LibraryModel, OtherBuildExceptionsReachTheCaller)
{
    const auto model = makeModel();
    mBuildFault = [] { throw std::runtime_error("broken"); };
    // std::runtime_error is not among the types that become a state. As the builder runs in the
    // calling thread, the exception leaves verify() directly and no future is returned.
    EXPECT_THROW(model->verify(source(speakerDefinition("ab"))), std::runtime_error);
}

TEST_F(LibraryModel, EveryDspOfAPlacedComponentGetsATestPreset)
{
    const auto model = makeModel();
    LogCapture log;
    const VerifyResult result = settle(model->verify(source(speakerDefinition("ab"))));
    EXPECT_EQ(result.state, Dad::Okay);
    ASSERT_TRUE(result.library);
    EXPECT_TRUE(result.library->hasComponent("ab.box"));
    // The builder is called once for each DSP of the placed component, in the order of its model
    // ids in the definition.
    ASSERT_EQ(mBuilds.size(), 2u);
    EXPECT_EQ(mBuilds[0].modelId, 11);
    EXPECT_EQ(mBuilds[1].modelId, 12);
    EXPECT_EQ(mBuilds[0].configTypeId, 6501) << "the user-preset configuration of the system's DSP type";
    // The name source0.tvsd holds because this is the first archive that the test asks source()
    // for.
    EXPECT_TRUE(log.contains(QtDebugMsg, "Verifying " + mSources.filePath("source0.tvsd") + " ( ab , VendorId(0x04) )"))
        << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.contains(QtDebugMsg, "DSD verification successful, 0 conflicts"));
}

TEST_F(LibraryModel, AComponentWithoutSystemIsNotTestedButVerified)
{
    QJsonObject d = definition("ab");
    d["speaker_components"] = QJsonArray{speakerComponent("~.box", {11, 12})};
    const auto model = makeModel();
    LogCapture log;
    const VerifyResult result = settle(model->verify(source(d)));
    EXPECT_EQ(result.state, Dad::Okay);
    EXPECT_TRUE(mBuilds.empty());
    // One warning for each of the two DSPs, not one for the component. The missing test is no
    // error, so the state stays Okay.
    EXPECT_EQ(log.count(QtWarningMsg, "Unable to test settings for DSP on ab.box as there's not Beamsteering system "
                                      "defined for the component"),
              2);
}

TEST_F(LibraryModel, AnArchiveWithoutComponentsIsDecidedAtOnce)
{
    const auto model = makeModel();
    const QFuture<VerifyResult> future = model->verify(source(definition("ab")));
    // Without components there is no radiator to build, so nothing is left for the thread pool and
    // the future is finished on return.
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result().state, Dad::Okay);
    EXPECT_TRUE(future.result().library);
}

TEST_F(LibraryModel, ExtraPresetLibrariesThatFailTheirCheckMakeTheArchiveUnreadable)
{
    // The definition stays at version 3 and just the index of the preset library takes the given
    // version, so 3 matches and 4 does not.
    const auto withLibraryOfVersion = [this](int libVersion) {
        QJsonObject d = speakerDefinition("ab", 3);
        d["extra_preset_libs"] = QJsonArray{
            QJsonObject{{"dsp_type_id", 176}, {"index_file", "lib/index.json"}, {"model_ids", QJsonArray{1}}}};
        // The same bytes go into the index and into the archive entry, so the two agree and the
        // version is the sole difference between the cases.
        const QByteArray preset = modulePresetXml("P");
        return source(d, {presetLibIndex("lib/index.json", libVersion, {{"p.xml", preset}}), {"lib/p.xml", preset}});
    };
    const auto model = makeModel();
    const VerifyResult failed = model->verify(withLibraryOfVersion(4)).result();
    EXPECT_EQ(failed.state, Dad::Unreadable) << "the library's version is not the definition's";
    EXPECT_TRUE(failed.library);
    // Both test presets, for 11 and 12, were built before the check failed, so the library check
    // comes second.
    EXPECT_EQ(mBuilds.size(), 2u) << "checked after the test presets";

    // The same model is used again, which shows that a failed verification does not hinder the
    // next one.
    EXPECT_EQ(settle(model->verify(withLibraryOfVersion(3))).state, Dad::Okay);
}

namespace {

// The version that is installed, whether its archive can be loaded in full, and the state expected
// when version 5 is verified against it.
struct VersionCase
{
    int installed;
    bool complete;
    Dad::DsdFileState state;
};

class VerifyVersion : public LibraryModel, public ::testing::WithParamInterface<VersionCase>
{
};

} // namespace

TEST_P(VerifyVersion, ComparesWithTheInstalledDefinition)
{
    QJsonObject installed = definition("ab", GetParam().installed);
    // Format version 5 is the one the loader refuses, yet the definition's own version can still
    // be read, as the log line checked below shows.
    if (!GetParam().complete)
        installed["format_version"] = 5;
    writeDefinition(userFile("ab"), installed);
    const auto model = makeModel();
    LogCapture log;
    const VerifyResult result = settle(model->verify(source(definition("ab", 5))));
    EXPECT_EQ(result.state, GetParam().state);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("v %1 installed, new dsd v 5").arg(GetParam().installed)));
}

// Against the new version 5, an installed 3 is older, 5 is equal and 7 is newer. The installed 9
// would be newer too, but its archive is incomplete, so replacing it counts as replacing an older
// version.
INSTANTIATE_TEST_SUITE_P(LibraryModel, VerifyVersion,
                         ::testing::Values(VersionCase{3, true, Dad::ReplacesOlderVersion},
                                           VersionCase{5, true, Dad::ReplacesEqualVersion},
                                           VersionCase{7, true, Dad::ReplacesNewerVersion},
                                           VersionCase{9, false, Dad::ReplacesOlderVersion}));

TEST_F(LibraryModel, ConflictsAreListedPerInstalledDefinitionInIdOrder)
{
    const auto withPresets = [](const QStringList &presets) {
        DddOptions options;
        options.xoverPresets = presets;
        return QList<Entry>{{"presets.ddd", makeDdd(options)}};
    };
    // The file names and the ids run in opposite order, zz in "1" and aa in "2", so an order by
    // file would show. The definition mm shares no preset and must not appear.
    writeDefinition(userFile("1"), definition("zz"), withPresets({"P1", "P3"}));
    writeDefinition(userFile("2"), definition("aa"), withPresets({"P3", "P1"}));
    writeDefinition(userFile("3"), definition("mm"), withPresets({"P9"}));
    writeDefinition(userFile("4"), definition("new"), withPresets({"P1"}));
    const auto model = makeModel();

    const VerifyResult result =
        settle(model->verify(source(definition("new"), withPresets({"P1", "P2", "P3"}))));
    // The conflicts do not change the state, which depends on the installed copy of the same
    // definition and its equal version.
    ASSERT_EQ(result.state, Dad::ReplacesEqualVersion);
    QStringList conflicts;
    for (const SpeakerLibraryModel::Conflict &c : result.conflicts)
        conflicts << c.presetId + " in " + c.installedDsdId;
    // The new archive's P2 is installed nowhere and drops out. The definition aa lists P3 before
    // P1, but its conflicts still come with P1 first.
    const QStringList expected{"..P1 in aa", "..P3 in aa", "..P1 in zz", "..P3 in zz"};
    EXPECT_EQ(conflicts, expected) << "the installed copy of the same DSD is no conflict";
}

// --- install and uninstall ------------------------------------------------------------

TEST_F(LibraryModel, ReplacingInstallResetsThenAnnouncesTheChangedDefinition)
{
    writeDefinition(userFile("ab"), speakerDefinition("ab", 3));
    const auto model = makeModel();
    QStringList events;
    QObject::connect(model.get(), &QAbstractItemModel::modelReset, [&] {
        // Reads the library from within the reset, so "reset v5" proves that the new library is
        // already in place when views are told to read again.
        events << QStringLiteral("reset v%1").arg(model->library()->dsdInfoFor("ab").version);
    });
    QObject::connect(model.get(), &SpeakerLibraryModel::dsdChanged,
                     [&](const DsdId::Dsd &id) { events << "changed " + id.toString(); });

    LogCapture log;
    EXPECT_TRUE(model->install(source(speakerDefinition("ab", 5)), DsdId::Dsd("ab")));
    // The order matters to listeners: whoever reacts to dsdChanged finds the rows and the library
    // already renewed.
    EXPECT_EQ(events, (QStringList{"reset v5", "changed ab"}));
    EXPECT_TRUE(log.contains(QtDebugMsg, "Replacing"));
    EXPECT_TRUE(log.contains(QtDebugMsg, "Removing old version..."));
    // The installed file is named by the plain id, without the extension of its source.
    EXPECT_EQ(QDir(mAppData.filePath("speaker_library")).entryList(QDir::Files), QStringList{"ab"})
        << "no temporary file is left";

    events.clear();
    EXPECT_TRUE(model->install(source(speakerDefinition("cd", 1)), DsdId::Dsd("cd")));
    // The v5 is again the version of ab, which the handler asks for; cd has version 1. No
    // dsdChanged is sent for an id that was not installed before.
    EXPECT_EQ(events, QStringList{"reset v5"}) << "a new definition changes nothing installed";
    EXPECT_TRUE(log.contains(QtDebugMsg, "Importing"));
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(LibraryModel, InstallRemovesTheOldArchiveUnderAnotherNameAfterTheCopy)
{
    // The archive holds ab but is not named "ab", so copying the new one does not overwrite it.
    // Left in place, it would be a second archive of the same id.
    writeDefinition(userFile("old.tvsd"), definition("ab", 3));
    const auto model = makeModel();
    LogCapture log;
    EXPECT_TRUE(model->install(source(definition("ab", 4)), DsdId::Dsd("ab")));
    EXPECT_FALSE(QFileInfo::exists(userFile("old.tvsd")));
    EXPECT_TRUE(log.contains(QtDebugMsg, "Removing old version with alternative name"));
    EXPECT_EQ(model->library()->filePath("ab"), QFileInfo(userFile("ab")).absoluteFilePath());
    EXPECT_EQ(model->library()->dsdInfoFor("ab").version, 4);
}

TEST_F(LibraryModel, AFailedCopyKeepsTheInstalledDefinition)
{
    // Two ways to lose a definition: ab lies under another name and would be removed, cd lies
    // under the very name that the copy writes to.
    writeDefinition(userFile("old.tvsd"), definition("ab", 3));
    writeDefinition(userFile("cd"), definition("cd", 3));
    const auto model = makeModel();
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    EXPECT_FALSE(model->install(mSources.filePath("missing.tvsd"), DsdId::Dsd("ab")));
    EXPECT_FALSE(model->install(mSources.filePath("missing.tvsd"), DsdId::Dsd("cd")));
    EXPECT_TRUE(QFileInfo::exists(userFile("old.tvsd")));
    EXPECT_TRUE(QFileInfo::exists(userFile("cd")));
    EXPECT_EQ(reset.count(), 0);
    // Reads the folder again, so the versions below come from the files on disk and not from the
    // library already in memory.
    model->reload();
    EXPECT_EQ(model->library()->dsdInfoFor("ab").version, 3);
    EXPECT_EQ(model->library()->dsdInfoFor("cd").version, 3);
}

TEST_F(LibraryModel, DsdIdsThatAreNoPlainFileNameAreRefused)
{
    writeDefinition(userFile("old.tvsd"), definition("ab", 3));
    const auto model = makeModel();
    const QString archive = source(definition("ab", 4));
    // The id becomes the file name in the library folder. Names with either kind of slash, the two
    // dot names and the empty name are refused, and the backslash counts on each platform.
    for (const QString id : {"", ".", "..", "../ab", "x/ab", "x\\ab", "..\\ab"}) {
        SCOPED_TRACE(id.toStdString());
        LogCapture log;
        EXPECT_FALSE(model->install(archive, DsdId::Dsd(id)));
        EXPECT_TRUE(log.contains(QtWarningMsg, "Refusing to install"));
    }
    EXPECT_TRUE(QFileInfo::exists(userFile("old.tvsd")));
    EXPECT_EQ(QDir(mAppData.filePath("speaker_library")).entryList(QDir::Files), QStringList{"old.tvsd"});
    // An archive installed as "../ab" would land in the application-data folder itself, so that
    // folder is checked for files too.
    EXPECT_EQ(QDir(mAppData.path()).entryList(QDir::Files), QStringList());
}

TEST_F(LibraryModel, ABuiltInDefinitionIsShadowedNeverTouched)
{
    writeDefinition(builtInFile("c.tvsd"), definition("cd", 3));
    const auto model = makeModel();
    ASSERT_TRUE(model->library()->isBuiltIn("cd"));
    QSignalSpy changed(model.get(), &SpeakerLibraryModel::dsdChanged);
    // The copy goes into the user's folder, where it takes precedence over the built-in definition
    // of the same id.
    EXPECT_TRUE(model->install(source(definition("cd", 4)), DsdId::Dsd("cd")));
    EXPECT_TRUE(QFileInfo::exists(builtInFile("c.tvsd")));
    EXPECT_FALSE(model->library()->isBuiltIn("cd"));
    EXPECT_EQ(model->library()->dsdInfoFor("cd").version, 4);
    EXPECT_EQ(changed.count(), 1);

    // Uninstalling the user's copy brings the built-in one back.
    EXPECT_TRUE(model->uninstall(DsdId::Dsd("cd")));
    EXPECT_TRUE(model->library()->isBuiltIn("cd"));
    // Uninstalling sends no dsdChanged, although the version in effect drops from 4 to 3. The
    // model reset is what tells a listener about it.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LibraryModel, UninstallRemovesUserArchivesOnly)
{
    // The file name differs from the id, so uninstall() has to find the archive through the
    // library and not by building a name.
    writeDefinition(userFile("x.tvsd"), speakerDefinition("ab"));
    writeDefinition(builtInFile("c.tvsd"), definition("cd"));
    const auto model = makeModel();
    // The row belongs to ab alone, as the built-in cd has no speaker system.
    ASSERT_EQ(model->rowCount(), 1);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);

    LogCapture log;
    EXPECT_FALSE(model->uninstall(DsdId::Dsd("cd")));
    EXPECT_TRUE(log.contains(QtWarningMsg, "Failed removing file"));
    EXPECT_TRUE(QFileInfo::exists(builtInFile("c.tvsd")));
    EXPECT_FALSE(model->uninstall(DsdId::Dsd("unknown")));
    // Neither the built-in definition nor the unknown id changed anything, so views are not made
    // to read again.
    EXPECT_EQ(reset.count(), 0);

    EXPECT_TRUE(model->uninstall(DsdId::Dsd("ab")));
    EXPECT_TRUE(log.contains(QtDebugMsg, "Uninstalling ab ("));
    EXPECT_FALSE(QFileInfo::exists(userFile("x.tvsd")));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model->rowCount(), 0);
}
