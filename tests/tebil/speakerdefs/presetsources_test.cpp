// Crossover presets looked up and browsed over the installed definitions, a
// single archive, a DDD file and a simulated second-generation amplifier.

#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/speakerdefs/archive/dsdid.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include "archivefixture.h"
#include "installeddefinitions.h"
#include "requestspy.h"
#include "waituntil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace ArchiveFixture;
using Tebik::XoverPresetId;
using Tebil::NoPresetReason;
using Tebil::SpeakerLibPresetFinder;

namespace {

QString textAt(const Tebik::DPreset &preset, const char *address)
{
    return preset.value(Tebik::TIAddr::fromString(QString::fromLatin1(address))).toString();
}

//! The name of a found preset, or the reason none was found.
QString outcome(const Tebil::PresetFinderResult &result)
{
    // Turns both alternatives of the result into text, so one comparison covers a preset and a
    // reason. The preset pointer is dereferenced and has to be non-null.
    if (const auto *reason = std::get_if<NoPresetReason>(&result))
        return *reason == NoPresetReason::NotFound ? QStringLiteral("NotFound") : QStringLiteral("InPresetLibrary");
    return textAt(*std::get<std::unique_ptr<Tebik::DPreset>>(result), "/device/name");
}

//! Folders of the speaker library's own temporary copies.
QStringList libraryTempDirs()
{
    // The temporary path is looked up at each call, so the answer follows a PrivateTempFolder that
    // is in force. Entries come sorted by name, which lets two lists be compared directly.
    return QDir(QDir::tempPath()).entryList({QStringLiteral("speakerlib-*")}, QDir::Dirs);
}

/*!
 * Points the temporary folder at a private one while it lives. Other test
 * programs running at the same time make and remove their own library copies
 * in the shared temporary folder, so counting there is a race.
 */
class PrivateTempFolder
{
public:
    // The old value is saved in the initializer list, before the body overwrites it. A flag is
    // kept beside it because qgetenv returns an empty array for an unset variable as well as for
    // an empty one.
    PrivateTempFolder()
        : mHadTmp(qEnvironmentVariableIsSet("TMPDIR")), mOldTmp(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(mDir.path()));
    }
    ~PrivateTempFolder()
    {
        // A variable that was not set before has to be removed again; putting back an empty string
        // would leave it set.
        if (mHadTmp)
            qputenv("TMPDIR", mOldTmp);
        else
            qunsetenv("TMPDIR");
    }
    PrivateTempFolder(const PrivateTempFolder &) = delete;
    PrivateTempFolder &operator=(const PrivateTempFolder &) = delete;

    // Checks the effect and not just the variable, since QDir::tempPath() follows TMPDIR only on
    // Unix-like systems. Tests assert this before they count folders.
    bool isActive() const { return mDir.isValid() && QDir::tempPath() == mDir.path(); }

private:
    // The first member, so the folder is created before TMPDIR changes and removed only after the
    // destructor has restored it.
    QTemporaryDir mDir;
    bool mHadTmp;
    QByteArray mOldTmp;
};

// A key is preset id, component id and product line, in this order. p1 is in both installed
// databases, p2 only in the one of "m1.l1", p9 only in the one of "m1.z", and unknown in neither.
const XoverPresetId p1{"p1", "c1", "m1.l1"};
const XoverPresetId p2{"p2", "c1", "m1.l1"};
const XoverPresetId p9{"p9", "c1", "m1.l1"};
const XoverPresetId unknown{"p5", "c1", "m1.l1"};

// Finder sources whose two members a test sets directly, also after a factory has been given the
// object. An empty facade means that no preset library is in use.
struct Sources : Tebil::PresetFinderSources
{
    Tebil::ProperSpeakerLibrary *library = nullptr;
    std::shared_ptr<Tebil::DsdPresetLibFacade> facade;
    Tebil::ProperSpeakerLibrary *speakerLibrary() const override { return library; }
    const std::shared_ptr<Tebil::DsdPresetLibFacade> &dsdPresetLibFacade() const override { return facade; }
};

/*!
 * The installed definitions "m1.l1" (rows "a-p1", "a-p2", component
 * "m1.l1.c1") and "m1.z" (rows "b-p1", "b-p9"); every preset is of product
 * line m1.l1, component c1.
 */
class PresetSources : public ::testing::Test
{
protected:
    // The two databases are built once for the whole suite, as each SetUp only copies their bytes
    // into new archives. The first number is the device type, the second the vendor id, and the
    // last string goes before the preset id to form the name, as in "a-p1".
    static void SetUpTestSuite()
    {
        sDddA = new QByteArray(makeDdd({176, 4, false, {"p1", "p2"}, 0, "m1.l1", "c1", "a-"}));
        sDddB = new QByteArray(makeDdd({176, 4, false, {"p1", "p9"}, 0, "m1.l1", "c1", "b-"}));
    }
    static void TearDownTestSuite()
    {
        delete sDddA;
        delete sDddB;
    }

    void SetUp() override
    {
        // Only this definition declares speaker components, so "m1.l1.c1" is the one component
        // that rows can resolve to.
        QJsonObject first = minimalDescriptor("m1.l1");
        first["speaker_components"] = minimalComponents({"m1.l1.c1"});
        install("m1.l1", first, *sDddA);
        install("m1.z", minimalDescriptor("m1.z"), *sDddB);
        // Built after both archives are in place, so the tests find them listed without calling
        // reload().
        model = std::make_unique<Tebil::SpeakerLibraryModel>(QDir(appData.path()), &repository(), nullptr,
                                                             Tebil::SpeakerLibraryModel::TestPresetBuilder(),
                                                             builtIn.path());
        sources.library = model->library();
    }

    // Writes the archive straight into the library folder, past the model. A test that does this
    // after SetUp has to call reload() on the model; installLater goes through the model instead.
    void install(const QString &name, const QJsonObject &descriptor, const QByteArray &ddd)
    {
        QDir(appData.path()).mkpath("speaker_library");
        writeArchive(appData.filePath("speaker_library/" + name + ".tvsd"), descriptor, {{"presets.ddd", ddd}});
    }

    //! Installs a definition through the speaker library model, as the definition manager does.
    void installLater(const QString &dsdId, const QByteArray &ddd)
    {
        // A failed assertion leaves only this helper, and the calling test goes on to its next
        // check.
        ASSERT_TRUE(model->install(archive(minimalDescriptor(dsdId), {{"presets.ddd", ddd}}), DsdId::Dsd(dsdId)));
    }

    QString archive(const QJsonObject &descriptor, const QList<Entry> &more = {})
    {
        // The counter gives each archive of a test its own name, file1.tvsd, file2.tvsd and so on,
        // so a later one never overwrites one that a facade may still use.
        const QString path = elsewhere.filePath(QStringLiteral("file%1.tvsd").arg(++mCount));
        writeArchive(path, descriptor, more);
        return path;
    }

    //! A preset-library definition whose description lists p1.
    std::shared_ptr<Tebil::DsdPresetLibFacade> presetLibFacade()
    {
        // The ids are nested here and joined in a key: manufacturer "m1" and product line "l1"
        // match the product line "m1.l1". Only p1 is listed, so the finder still answers p2 from
        // the installed definitions.
        QJsonObject descriptor = minimalDescriptor("plib");
        descriptor["xov_preset_lib"] = QJsonObject{
            {"ddd_signatures", QJsonArray()},
            {"manufacturers",
             QJsonArray{QJsonObject{
                 {"id", "m1"},
                 {"name", "Maker"},
                 {"product_lines",
                  QJsonArray{QJsonObject{
                      {"id", "l1"},
                      {"components", QJsonArray{QJsonObject{{"id", "c1"}, {"preset_ids", QJsonArray{"p1"}}}}}}}}}}}};
        // This library is separate from the model's and is moved into the facade; "plib" is never
        // put into the installed folder.
        auto own = std::make_unique<Tebil::SpeakerLibrary>(&repository());
        own->loadDescriptor(archive(descriptor));
        return std::make_shared<Tebil::DsdPresetLibFacade>(model->library(), "plib", std::move(own));
    }

    static QByteArray *sDddA;
    static QByteArray *sDddB;
    QTemporaryDir appData;
    QTemporaryDir builtIn;
    QTemporaryDir elsewhere;
    int mCount = 0;
    // Declared after the temporary folders, so the model is gone before they are removed.
    std::unique_ptr<Tebil::SpeakerLibraryModel> model;
    Sources sources;
};

QByteArray *PresetSources::sDddA = nullptr;
QByteArray *PresetSources::sDddB = nullptr;

} // namespace

// --- the finder ---------------------------------------------------------------------

TEST_F(PresetSources, FindersAnswerByPresetLibraryThenByTheSmallestDsdId)
{
    Tebil::SpeakerLibPresetFinderFactory factory(&sources);
    // Made while sources.facade is still empty. It must go on answering without the preset library
    // after the facade is set below, so the factory has to read the sources when it makes a
    // finder.
    const Tebil::PresetFinder plain = factory.makeFinder();
    sources.facade = presetLibFacade();
    const Tebil::PresetFinder withLibrary = factory.makeFinder();

    struct Case
    {
        XoverPresetId key;
        QString plain;
        QString withLibrary;
    };
    // For p1 both definitions have a row, "a-p1" and "b-p1"; "m1.l1" sorts before "m1.z", so the
    // first one is the answer.
    const Case cases[] = {
        {p1, "a-p1", "InPresetLibrary"}, // both DSDs hold it; the preset library claims it
        {p2, "a-p2", "a-p2"},
        {p9, "b-p9", "b-p9"},
        {unknown, "NotFound", "NotFound"},
        {{"p1", "C1", "m1.l1"}, "NotFound", "NotFound"}, // ids compare case-sensitively
    };
    for (const Case &c : cases) {
        EXPECT_EQ(outcome(plain(c.key)), c.plain) << c.key.presetId.toStdString();
        EXPECT_EQ(outcome(withLibrary(c.key)), c.withLibrary) << c.key.presetId.toStdString();
    }
}

TEST_F(PresetSources, AFoundPresetIsACopyOfTheDatabaseRow)
{
    SpeakerLibPresetFinder finder(model->library());
    const std::unique_ptr<Tebik::DPreset> found = finder.find(p2);
    ASSERT_TRUE(found);
    // Row 1 is the second preset of the database, p2, the same one the finder was asked for.
    const Tebik::DPreset *stored = model->library()->presetDb("m1.l1")->presetModel()->parsedPreset(1);
    // The caller owns what find() returns, so it must not be the object that the preset model
    // keeps.
    EXPECT_NE(found.get(), stored);
    EXPECT_EQ(textAt(*found, "/device/speaker-meta/preset-id"), "p2");
    EXPECT_EQ(textAt(*stored, "/device/speaker-meta/preset-id"), "p2");
}

TEST_F(PresetSources, ContainsAllAcceptsKeysOfDifferentDsds)
{
    SpeakerLibPresetFinder finder(model->library());
    // The two keys are in different databases, so the search has to go key by key and not look for
    // one definition that holds them all.
    EXPECT_TRUE(finder.containsAll({p2, p9}));
    EXPECT_TRUE(finder.containsAll({}));
    EXPECT_FALSE(finder.containsAll({p2, unknown}));

    // A null library is allowed: such a finder finds nothing, and it does not have to be guarded
    // by the caller.
    SpeakerLibPresetFinder withoutLibrary(nullptr);
    EXPECT_FALSE(withoutLibrary.find(p1));
    EXPECT_FALSE(withoutLibrary.containsAll({p1}));
}

TEST_F(PresetSources, AFinderKeepsTheListsItWasMadeWith)
{
    SpeakerLibPresetFinder before(model->library());
    install("m1.m", minimalDescriptor("m1.m"), makeDdd({176, 4, false, {"p7"}, 0, "m1.l1", "c1", "c-"}));
    // Takes place while the first finder is alive, so that finder must not depend on lists which
    // the reload replaces.
    model->reload();
    SpeakerLibPresetFinder after(model->library());
    const XoverPresetId p7{"p7", "c1", "m1.l1"};
    EXPECT_FALSE(before.containsAll({p7}));
    EXPECT_FALSE(before.find(p7));
    EXPECT_TRUE(after.containsAll({p7}));
    ASSERT_TRUE(before.find(p2)) << "the definitions it knew are still there";
}

// --- one archive as a preset database -----------------------------------------------

TEST_F(PresetSources, AnArchiveAdapterForwardsToTheExtractedDatabase)
{
    // Declared before the adapter, so the private folder is still there when the adapter removes
    // its extracted copy.
    const PrivateTempFolder privateTemp;
    ASSERT_TRUE(privateTemp.isActive());
    const QStringList tempBefore = libraryTempDirs();
    {
        // The inner block ends the life of the adapter, so the comparison after it shows that the
        // extracted folder goes with it.
        std::unique_ptr<Tebil::SpeakerLibAsDbManager> adapter =
            Tebil::makeSpeakerLibAsDbManager(&repository(), archive(minimalDescriptor("m1.l1"), {{"presets.ddd", *sDddA}}));
        ASSERT_TRUE(adapter);
        EXPECT_EQ(adapter->dsdId(), "m1.l1");
        ASSERT_TRUE(adapter->presetModel());
        ASSERT_EQ(adapter->presetModel()->rowCount(), 2);
        EXPECT_EQ(adapter->presetModel()->nameAt(1), "a-p2");
        ASSERT_TRUE(adapter->projectSettings());
        EXPECT_EQ(adapter->projectSettings()->modelName(), "Speaker presets");
        EXPECT_EQ(Tebil::ProjectSettings::vendorId(adapter->projectSettings()), 4);
        EXPECT_FALSE(adapter->hasBinaryPresets());
        EXPECT_EQ(libraryTempDirs().size(), tempBefore.size() + 1) << "the adapter keeps its library";
    }
    EXPECT_EQ(libraryTempDirs(), tempBefore);

    // An archive without a preset database gives a null adapter, while the unreadable file further
    // down causes an exception; a caller has to handle both.
    EXPECT_FALSE(Tebil::makeSpeakerLibAsDbManager(&repository(), archive(minimalDescriptor("plain"))));
    EXPECT_EQ(libraryTempDirs(), tempBefore) << "no library is left behind";

    const QString broken = elsewhere.filePath("broken.tvsd");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a zip");
    file.close();
    // messageOf returns "no exception" when nothing was thrown, so this asks for some error and
    // leaves its text open.
    EXPECT_NE(messageOf([&] { Tebil::makeSpeakerLibAsDbManager(&repository(), broken); }), "no exception");
    EXPECT_EQ(libraryTempDirs(), tempBefore);
}

// --- crossover preset sources ---------------------------------------------------------

TEST_F(PresetSources, TheBuiltInFacadeFollowsTheSpeakerLibraryModel)
{
    std::unique_ptr<Tebil::DsdDddFacadeBuiltInLib> facade = Tebil::makeBuiltInLibFacade(model.get());
    // In Warning mode the tester logs a broken model rule and does not fail the test. It is
    // attached before the install below, so it also watches the reset.
    QAbstractItemModelTester tester(facade->presetListModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(facade->sourceKind(), Tebil::DsdDddFacade::BuiltInLib);
    EXPECT_EQ(facade->vendorId(), 4);
    EXPECT_EQ(facade->name(), "Local Library");
    EXPECT_EQ(facade->speakerLibrary(), model->library());
    // The qualified call is needed because the model's own parent(index) hides the one of QObject.
    EXPECT_EQ(facade->presetListModel()->QObject::parent(), facade.get());
    EXPECT_EQ(facade->presetInfo(p9).presetId, "p9");

    const XoverPresetId p7{"p7", "c1", "m1.l1"};
    // An unknown key gives an info with an empty presetId, which is how a preset that is not
    // listed is told apart.
    EXPECT_TRUE(facade->presetInfo(p7).presetId.isEmpty());
    QSignalSpy resets(facade->presetListModel(), &QAbstractItemModel::modelReset);
    installLater("m1.m", makeDdd({176, 4, false, {"p7"}, 0, "m1.l1", "c1", "c-"}));
    // The number of resets is left open; at least one has to reach the views for the new row to
    // show.
    EXPECT_GE(resets.count(), 1);
    EXPECT_EQ(facade->presetInfo(p7).presetId, "p7");

    // The facade outlives the model here and must then return null, not the pointer to the
    // destroyed library.
    model.reset();
    EXPECT_FALSE(facade->speakerLibrary());
}

TEST_F(PresetSources, TheBuiltInFacadeResolvesComponentsAndPresetsOfItsRows)
{
    std::unique_ptr<Tebil::DsdDddFacadeBuiltInLib> facade = Tebil::makeBuiltInLibFacade(model.get());
    // The list is a tree of three levels: a preset's parent is its component and the parent of
    // that is the product line. The checks below walk it upwards from p2.
    const QModelIndex preset = facade->presetListModel()->indexOfPreset(p2);
    ASSERT_TRUE(preset.isValid());
    const Tebik::DPreset *found = facade->presetFor(preset);
    ASSERT_TRUE(found);
    // Here the pointer is the library's own object and not a copy, unlike the result of
    // SpeakerLibPresetFinder::find. The caller must not delete it.
    EXPECT_EQ(found, model->library()->presetDb("m1.l1")->presetModel()->parsedPreset(1));
    EXPECT_EQ(facade->componentFor(preset.parent()).id(), "m1.l1.c1");
    EXPECT_TRUE(facade->componentFor(preset.parent().parent()).id().isEmpty()) << "a product line row";
    // A component row has no preset, so the answer is null.
    EXPECT_FALSE(facade->presetFor(preset.parent()));
}

TEST_F(PresetSources, AnArchiveFacadeOwnsItsLibraryAndIsNamedAfterTheDefinition)
{
    const PrivateTempFolder privateTemp;
    ASSERT_TRUE(privateTemp.isActive());
    QJsonObject unnamed = minimalDescriptor("m1.l1");
    // Without a name and systems the facade falls back to the id, which the name check below
    // relies on.
    unnamed.remove("name");
    // The same vendor id 9 goes into the database of the archive below, so descriptor and database
    // agree.
    unnamed["vendor_id"] = 9;
    std::unique_ptr<Tebil::DsdDddFacadeDsdFile> facade =
        Tebil::makeDsdFileFacade(&repository(), archive(unnamed, {{"presets.ddd", makeDdd({176, 9, false, {"p2"}, 0, "m1.l1", "c1", {}})}}));
    ASSERT_TRUE(facade);
    EXPECT_EQ(facade->sourceKind(), Tebil::DsdDddFacade::DsdFile);
    EXPECT_EQ(facade->vendorId(), 9);
    EXPECT_EQ(facade->name(), "m1.l1") << "no name and no systems: the DSD id";
    ASSERT_TRUE(facade->speakerLibrary());
    EXPECT_NE(facade->speakerLibrary(), model->library());
    EXPECT_EQ(facade->presetInfo(p2).presetId, "p2");
    // p9 is installed but not in this archive, so the facade must list the archive alone.
    EXPECT_TRUE(facade->presetInfo(p9).presetId.isEmpty());
    EXPECT_TRUE(facade->presetListModel()->presetDb());
    const QModelIndex row = facade->presetListModel()->indexOfPreset(p2);
    ASSERT_TRUE(facade->presetFor(row));
    EXPECT_EQ(facade->presetFor(row)->value(Tebik::TIAddr::fromString("/device/speaker-meta/preset-id")).toString(), "p2");

    // Taken while the facade above is alive, so its extracted folder is in the list too. Equality
    // afterwards means that only the folder of the refused archive has gone.
    const QStringList tempBefore = libraryTempDirs();
    EXPECT_FALSE(Tebil::makeDsdFileFacade(&repository(), archive(minimalDescriptor("plain"))));
    EXPECT_EQ(libraryTempDirs(), tempBefore) << "its library is released";

    QJsonObject named = minimalDescriptor("m1.l1");
    named["name"] = "Named";
    EXPECT_EQ(Tebil::makeDsdFileFacade(&repository(), archive(named, {{"presets.ddd", *sDddA}}))->name(), "Named");
}

TEST_F(PresetSources, OnlyADddOfTheSecondGenerationAmplifierGivesAFacade)
{
    struct Case
    {
        int deviceType;
        bool facade;
    };
    // Only 176 is accepted. The file itself opens as a database in all three cases, so the refusal
    // comes from makeDddFileFacade.
    for (const Case c : {Case{176, true}, Case{175, false}, Case{0, false}}) {
        SCOPED_TRACE(c.deviceType);
        const QString path = elsewhere.filePath(QStringLiteral("type%1.ddd").arg(c.deviceType));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(makeDdd({c.deviceType, 6, false, {"p1", "p2"}, 0, "m1.l1", "c1", {}}));
        file.close();
        std::unique_ptr<Tebil::DbManager> database = Tebil::DbManager::openReadOnly(&repository(), path);
        ASSERT_TRUE(database);
        // A QPointer becomes null when its object is deleted, so it still shows the fate of the
        // database after the unique_ptr has been moved away.
        QPointer<Tebil::DbManager> watched(database.get());
        // Takes over the database in either case: a facade keeps it, and a refusal deletes it
        // before returning null.
        std::unique_ptr<Tebil::DsdDddFacadeDddFile> facade = Tebil::makeDddFileFacade(std::move(database), model.get());
        EXPECT_EQ(bool(facade), c.facade);
        if (!facade) {
            EXPECT_FALSE(watched) << "the database is deleted";
            continue;
        }
        EXPECT_EQ(facade->sourceKind(), Tebil::DsdDddFacade::DddFile);
        EXPECT_EQ(facade->vendorId(), 6);
        EXPECT_EQ(facade->name(), "Speaker presets");
        EXPECT_EQ(facade->speakerLibrary(), model->library());
        // The list works on the very database object that was passed in, not on a second one
        // opened from the file.
        EXPECT_EQ(facade->presetListModel()->presetDb().get(), watched.data());
        EXPECT_EQ(facade->presetInfo(p2).presetId, "p2");
        EXPECT_TRUE(facade->presetInfo(p9).presetId.isEmpty()) << "the installed definitions are not listed";
        facade.reset();
        // The facade was the last owner, so its end closes the database.
        EXPECT_FALSE(watched);
    }
}

TEST_F(PresetSources, ADddWithoutAModelNameIsNamedAfterItsFile)
{
    struct Case
    {
        const char *modelName;
        const char *name;
    };
    // A model name of blanks counts as none, just like an empty one. The fallback is the file name
    // with its extension.
    for (const Case c : {Case{"", "Designer Export.ddd"}, Case{"  ", "Designer Export.ddd"}, Case{"Stage", "Stage"}}) {
        SCOPED_TRACE(c.modelName);
        ArchiveFixture::DddOptions options{176, 6, false, {"p1"}, 0, "m1.l1", "c1", {}};
        options.modelName = QString::fromLatin1(c.modelName);
        const QString path = elsewhere.filePath(QStringLiteral("Designer Export.ddd"));
        QFile file(path);
        // Each round writes to the same path, so the old content has to be cut off. The facade and
        // its database end with the round, so nothing holds the file open when the next one
        // starts.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(makeDdd(options));
        file.close();
        std::unique_ptr<Tebil::DbManager> database = Tebil::DbManager::openReadOnly(&repository(), path);
        ASSERT_TRUE(database);
        const std::unique_ptr<Tebil::DsdDddFacadeDddFile> facade =
            Tebil::makeDddFileFacade(std::move(database), model.get());
        ASSERT_TRUE(facade);
        EXPECT_EQ(facade->name(), QString::fromLatin1(c.name));
    }
}

// --- the amplifier's presets ------------------------------------------------------------

namespace {

// The same vendor 4 and device type 176 as in deviceData176, so both describe one device.
const Tebik::DeviceSpecMini amp2Type(4, Tebik::DeviceTypeId(176), {1});

Tebik::DeviceData deviceData176()
{
    Tebik::DeviceData data;
    Tebik::DeviceData::Block block{};
    // The first entry of the block is the device type; the braces above set the others to zero.
    block[0] = 176;
    data.append(block);
    data.setVendorId(4);
    return data;
}

} // namespace

TEST_F(PresetSources, TheAmplifierFacadeListsTheDevicesPresetsBesideTheInstalledOnes)
{
    Tebil::Amp2MockDevice device(deviceData176(), &repository(), amp2Type, 0x5EED0273u);
    device.setLivePreset(*Tebil::createDefaultPresetForType(&repository(), amp2Type));
    device.setResponseInterval(1);
    // The manager gets only the raw pointer, so this preset is declared before it and destroyed
    // after it. The same order holds for the device above.
    std::unique_ptr<Tebik::DPreset> live = repository().createOwnedPreset(4001);
    Tebil::SyncManagerAmp2 manager(live.get(), &device, nullptr, nullptr);

    std::unique_ptr<Tebil::DsdDddFacadeSma2> facade = Tebil::makeSma2Facade(&manager, model.get());
    QAbstractItemModelTester tester(facade->presetListModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(facade->sourceKind(), Tebil::DsdDddFacade::Sma2);
    EXPECT_EQ(facade->vendorId(), 4);
    EXPECT_EQ(facade->name(), device.name());
    EXPECT_EQ(facade->speakerLibrary(), model->library());
    // The list has two sides asked separately: p9 is known from the installed definitions, while
    // p2, although installed too, has no place on the device yet.
    ASSERT_TRUE(facade->presetListModel()->libraryPresetInfo(p9));
    EXPECT_FALSE(facade->presetListModel()->presetDeviceIndex(p2));

    // A preset stored on the device shows up in the own list once the manager reports it.
    const Tebik::DPreset *p2Preset = model->library()->presetDb("m1.l1")->presetModel()->parsedPreset(1);
    // Goes directly to the syncer of the device and not through the manager, which is why the
    // manager has to be told to resync afterwards.
    ZuvTest::RequestSpy stored(
        device.presetListSyncer()->submitPreset(p2Preset, Tebik::PresetInfoList::Index(3, false, 0), false));
    // This wait covers the request alone. The facade is not asked yet, because the manager still
    // has its old list.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return stored.endings() == 1; }, 5000));
    manager.resyncXoverPresetList();
    // The resync runs through the event loop, so the new list arrives some time after the call and
    // has to be waited for.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return manager.xoverPresetInfoList().contains(p2); }, 5000));
    EXPECT_TRUE(facade->presetListModel()->presetDeviceIndex(p2));
    // The device's rows resolve through the installed definitions, as the built-in library's do.
    const QModelIndex onDevice = facade->presetListModel()->indexOfPreset(p2);
    // The row comes from the device, but the preset is the library's own object, the same pointer
    // that was submitted.
    EXPECT_EQ(facade->presetFor(onDevice), p2Preset);
    EXPECT_EQ(facade->componentFor(onDevice.parent()).id(), "m1.l1.c1");

    // A reload of the installed definitions refreshes the library side.
    const XoverPresetId p7{"p7", "c1", "m1.l1"};
    // Installing p7 changes the library side only; p2 must keep its device index without another
    // resync.
    installLater("m1.m", makeDdd({176, 4, false, {"p7"}, 0, "m1.l1", "c1", "c-"}));
    EXPECT_TRUE(facade->presetListModel()->libraryPresetInfo(p7));
    EXPECT_TRUE(facade->presetListModel()->presetDeviceIndex(p2)) << "the device list stays";
}
