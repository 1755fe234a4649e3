// The preset library of a speaker definition over real archives: extra preset
// libraries with index files and MD5 digests, crossover presets taken from
// the signed preset databases of other installed definitions, and the upload
// data built for a simulated second-generation amplifier.
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"

#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"
#include "tebil/speakerdefs/presetlibs/inconsistentpresetliberror.h"
#include "tebil/speakerdefs/archive/presetandsignature.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/devices/presetlibuploadrequest.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebil/mock/amp2mockdevice.h"

#include "tebik/binpreset/brandmap.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/config/globalpresetcontext.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/protocol/v2/basicheader.h"

#include "archivefixture.h"
#include "requestspy.h"
#include "testutil.h"
#include "waituntil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

using namespace ArchiveFixture;
using Index = Tebik::PresetInfoList::Index;
using Tebik::XoverPresetId;
using Tebil::DsdPresetLibFacade;
using Tebil::SpeakerLibrary;

namespace {

// Vendor 4, type 176 and model 1 recur in plibArchive, in the source databases and in
// deviceData176. They have to change together, or the facade finds no library for the simulated
// device.
const Tebik::DeviceSpecMini amp2Type(4, Tebik::DeviceTypeId(176), {1});

// Reads one value of a preset by its address and turns it into text. The preset must not be null,
// so tests assert the pointer or the list size first.
QString textAt(const Tebik::DPreset *preset, const char *address)
{
    return preset->value(Tebik::TIAddr::fromString(QString::fromLatin1(address))).toString();
}

//! The crossover preset id a preset of a definition database carries.
QString presetIdOf(const Tebik::DPreset *preset)
{
    return textAt(preset, "/device/speaker-meta/preset-id");
}

// Repeats one pointer and copies nothing. That is enough for tests that care only about the number
// of presets and their positions.
QList<const Tebik::DPreset *> repeated(int count, const Tebik::DPreset *preset)
{
    QList<const Tebik::DPreset *> presets;
    presets.reserve(count);
    for (int i = 0; i < count; ++i)
        presets.append(preset);
    return presets;
}

QString nameOf(const Tebik::DPreset *preset)
{
    return textAt(preset, "/device/name");
}

QJsonObject component(const QString &id, const QStringList &presetIds)
{
    return QJsonObject{{"id", id}, {"preset_ids", QJsonArray::fromStringList(presetIds)}};
}

// Makes exactly one product line per manufacturer. Elsewhere the line is named by both ids joined
// with a dot, so "m1" with line "l1" is looked up as "m1.l1".
QJsonObject manufacturer(const QString &id, const QString &name, const QString &line, const QJsonArray &components)
{
    return QJsonObject{{"id", id},
                       {"name", name},
                       {"product_lines", QJsonArray{QJsonObject{{"id", line}, {"components", components}}}}};
}

// Signatures are raw bytes, which JSON cannot hold, so they are written as base64. The result has
// both keys even when the two lists are empty, and is therefore never an empty object.
QJsonObject description(const QList<QByteArray> &signatures, const QJsonArray &manufacturers)
{
    QJsonArray texts;
    for (const QByteArray &signature : signatures)
        texts.append(QString::fromLatin1(signature.toBase64()));
    return QJsonObject{{"ddd_signatures", texts}, {"manufacturers", manufacturers}};
}

/*!
 * Two source definitions whose preset databases hold crossover presets:
 * "src1" p1 and p2 of component c1 in product line m1.l1, "src2" p3 of c9 in
 * m2.l1. The preset-library definition "plib" is written on demand, with an
 * extra preset library of two presets ("A", "B") for the amplifier type
 * 4:176 model 1.
 */
class DsdPresetLibFacadeTest : public ::testing::Test
{
protected:
    // Builds both databases once for the whole suite. The derived upload suite inherits this and
    // the teardown, so it gets a pair of its own, assigned anew after the earlier one was deleted.
    static void SetUpTestSuite()
    {
        sSource1 = new QByteArray(makeDdd({176, 4, false, {"p1", "p2"}, 0, "m1.l1", "c1", {}}));
        sSource2 = new QByteArray(makeDdd({176, 4, false, {"p3"}, 0, "m2.l1", "c9", {}}));
    }
    static void TearDownTestSuite()
    {
        delete sSource1;
        delete sSource2;
    }

    // The file lies in the fixture's temporary directory and exists until the fixture is
    // destroyed.
    QString archive(const QString &name, const QJsonObject &descriptor, const QList<Entry> &more = {})
    {
        const QString path = mDir.filePath(name);
        writeArchive(path, descriptor, more);
        return path;
    }

    //! Loads a source definition with that id and database into the library.
    void installSource(SpeakerLibrary &library, const QString &dsdId, const QByteArray &database)
    {
        // The id serves as file name and as descriptor id, so loading under another id writes a
        // separate archive even for the same database bytes.
        library.loadDescriptor(archive(dsdId + ".tvsd", minimalDescriptor(dsdId), {{"presets.ddd", database}}));
    }

    //! The installed library with src1 and src2.
    void installSources()
    {
        installSource(installed, "src1", *sSource1);
        installSource(installed, "src2", *sSource2);
    }

    QByteArray signatureOf(const QString &dsdId) const
    {
        // The definition must be loaded and have a database, since the pointer is dereferenced
        // unchecked.
        return Tebil::dddSignatureOf(*installed.presetDb(dsdId));
    }

    //! p2 and p1 of m1.l1.c1, then p3 of m2.l1.c9, from databases with these signatures.
    QJsonObject plibDescription(const QList<QByteArray> &signatures) const
    {
        // The description names p2 before p1, while the database holds p1 first. Only so can a
        // test tell the order of the description from that of the database.
        return description(signatures, QJsonArray{manufacturer("m1", "Maker", "l1", QJsonArray{component("c1", {"p2", "p1"})}),
                                                  manufacturer("m2", "Other", "l1", QJsonArray{component("c9", {"p3"})})});
    }

    /*!
     * Writes "plib" with that version, the extra preset library and, when
     * given, the crossover preset library description; returns the path.
     */
    QString plibArchive(int version, const QJsonObject &xov = {}, int presetType = 4001)
    {
        // The same version goes into the descriptor and into the index file of the extra library,
        // so both report one number to the tests.
        QJsonObject descriptor = minimalDescriptor("plib");
        descriptor["version"] = version;
        descriptor["extra_preset_libs"] = QJsonArray{
            QJsonObject{{"dsp_type_id", 176}, {"index_file", "lib/index.json"}, {"model_ids", QJsonArray{1}}}};
        // Without a description the key is left out entirely, which the facade reports as having
        // none. An object with empty lists still counts as one.
        if (!xov.isEmpty())
            descriptor["xov_preset_lib"] = xov;
        // The index names the files relative to its own directory: "a.xml" in "lib/index.json" is
        // stored in the archive as "lib/a.xml".
        const Entry a{"a.xml", modulePresetXml("A", presetType)};
        const Entry b{"b.xml", modulePresetXml("B", presetType)};
        // The counter gives each archive its own file, plib1.tvsd, then plib2.tvsd, so a test can
        // load two versions of the same definition without overwriting the first.
        return archive(QStringLiteral("plib%1.tvsd").arg(++mArchives), descriptor,
                       {presetLibIndex("lib/index.json", version, {a, b}), {"lib/a.xml", a.second},
                        {"lib/b.xml", b.second}});
    }

    //! A library of its own holding the archive, as the upload dialog makes one.
    static std::unique_ptr<SpeakerLibrary> libraryOf(const QString &path)
    {
        auto library = std::make_unique<SpeakerLibrary>(&repository());
        library->loadDescriptor(path);
        return library;
    }

    static QByteArray *sSource1;
    static QByteArray *sSource2;
    // Declared before the installed library and so destroyed after it: the archives stay on disk
    // as long as that library exists.
    QTemporaryDir mDir;
    int mArchives = 0;
    SpeakerLibrary installed{&repository()};
};

QByteArray *DsdPresetLibFacadeTest::sSource1 = nullptr;
QByteArray *DsdPresetLibFacadeTest::sSource2 = nullptr;

// --- reading the definition

TEST_F(DsdPresetLibFacadeTest, ReadsTheOwnLibraryBeforeTheInstalledOne)
{
    // Version 3 is installed and version 5 comes in a library of its own further down. The version
    // read back therefore tells which of the two the facade used.
    installed.loadDescriptor(plibArchive(3));

    DsdPresetLibFacade fromInstalled(&installed, "plib", nullptr);
    EXPECT_EQ(fromInstalled.library(), &installed);
    EXPECT_EQ(fromInstalled.dsdInfo(), 3);
    EXPECT_TRUE(fromInstalled.verifyExtraPresetLibs());

    DsdPresetLibFacade withOwn(&installed, "plib", libraryOf(plibArchive(5)));
    EXPECT_NE(withOwn.library(), &installed);
    EXPECT_EQ(withOwn.dsdInfo(), 5);
    Tebil::Amp2GlobalPresetLib *lib = withOwn.preset(amp2Type);
    ASSERT_TRUE(lib);
    // The facade hands out the library's own object and makes no copy, so the pointer is tied to
    // that library.
    EXPECT_EQ(lib, withOwn.library()->extraPresetLib("plib", amp2Type));
    EXPECT_EQ(lib->version(), 5);
    // Model 2 is not among the model ids of the archive, which lists only 1, so the same type with
    // another model gets nothing.
    EXPECT_FALSE(withOwn.preset(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {2})));
    EXPECT_FALSE(withOwn.presetLibDescription());

    // The library is there but the definition is not: the version is nullopt, which differs from a
    // version of 0.
    DsdPresetLibFacade notLoaded(&installed, "other", nullptr);
    EXPECT_EQ(notLoaded.dsdInfo(), std::nullopt);
    EXPECT_FALSE(notLoaded.preset(amp2Type));

    // With neither library given, the queries answer as if nothing were installed. Only
    // hasAllSignatures is true, because without a description no signature is required.
    DsdPresetLibFacade noLibrary(nullptr, "plib", nullptr);
    EXPECT_EQ(noLibrary.library(), nullptr);
    EXPECT_EQ(noLibrary.dsdInfo(), std::nullopt);
    EXPECT_FALSE(noLibrary.presetLibDescription());
    EXPECT_FALSE(noLibrary.preset(amp2Type));
    EXPECT_FALSE(noLibrary.verifyExtraPresetLibs());
    EXPECT_TRUE(noLibrary.hasAllSignatures());
}

TEST_F(DsdPresetLibFacadeTest, PassesOnReloadsOfTheInstalledLibraryOnly)
{
    auto own = libraryOf(plibArchive(3));
    // Taken before the move, since the facade owns the library afterwards and the test still has
    // to send the signal from it.
    SpeakerLibrary *ownLibrary = own.get();
    DsdPresetLibFacade facade(&installed, "plib", std::move(own));
    QSignalSpy changed(&facade, &DsdPresetLibFacade::libChanged);
    Q_EMIT ownLibrary->speakerLibChanged();
    EXPECT_EQ(changed.count(), 0);
    // Sent by hand like the one before, without loading anything. The facade is connected to the
    // installed library only, so the count goes from 0 to 1 here and not earlier.
    Q_EMIT installed.speakerLibChanged();
    EXPECT_EQ(changed.count(), 1);
}

// --- references into the installed definitions

TEST_F(DsdPresetLibFacadeTest, ReferencedPresetsFollowTheDescriptionAndPointIntoTheInstalledDatabases)
{
    installSources();
    // The signatures are listed with src2 first, against the order of the manufacturers. The
    // presets must still come out as p2, p1, p3, because the signature list only says which
    // databases are allowed.
    DsdPresetLibFacade facade(&installed, "plib",
                              libraryOf(plibArchive(3, plibDescription({signatureOf("src2"), signatureOf("src1")}))));
    ASSERT_TRUE(facade.presetLibDescription());
    EXPECT_TRUE(facade.hasAllSignatures());

    const QList<const Tebik::DPreset *> presets = facade.referencedPresets();
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presetIdOf(presets[0]), "p2");
    EXPECT_EQ(presetIdOf(presets[1]), "p1");
    EXPECT_EQ(presetIdOf(presets[2]), "p3");
    // Pointer equality shows that the presets are those of the installed databases and not copies.
    // They remain the property of these databases, so holding them beyond a reload is up to the
    // caller to avoid.
    EXPECT_EQ(presets[1], installed.presetDb("src1")->presetModel()->parsedPreset(0));
    EXPECT_EQ(presets[2], installed.presetDb("src2")->presetModel()->parsedPreset(0));
}

TEST_F(DsdPresetLibFacadeTest, ReferencedPresetsStopAtTheFirstMissingOrForeignPreset)
{
    // Only src1 is installed, so p3 of m2.l1.c9 has no database to come from.
    installSource(installed, "src1", *sSource1);
    const QByteArray source1 = signatureOf("src1");
    // The first case asks for the product line m1.l2, which src1 does not have. The last one finds
    // p1, but in a database whose signature the description does not list, and that gets a message
    // of its own.
    struct Case
    {
        const char *name;
        QJsonArray manufacturers;
        QList<QByteArray> signatures;
        const char *message;
    } cases[] = {
        {"missing", QJsonArray{manufacturer("m1", "Maker", "l2", QJsonArray{component("c1", {"p1"})})}, {source1},
         "Inconsistent preset lib: Preset m1.l2.c1.p1 is missing"},
        // p1 resolves, p3's definition is not installed.
        {"missing_second",
         QJsonArray{manufacturer("m1", "Maker", "l1", QJsonArray{component("c1", {"p1"})}),
                    manufacturer("m2", "Other", "l1", QJsonArray{component("c9", {"p3"})})},
         {source1}, "Inconsistent preset lib: Preset m2.l1.c9.p3 is missing"},
        {"foreign_database", QJsonArray{manufacturer("m1", "Maker", "l1", QJsonArray{component("c1", {"p1"})})},
         {QByteArray("other")}, "Inconsistent preset lib: DDD signature mismatch for m1.l1.c1.p1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DsdPresetLibFacade facade(&installed, "plib",
                                  libraryOf(plibArchive(3, description(c.signatures, c.manufacturers))));
        // Runs twice, once for the text and once for the type. The facade keeps nothing from the
        // failed call, so the second one fails in the same way.
        EXPECT_EQ(messageOf([&] { facade.referencedPresets(); }), c.message);
        EXPECT_THROW(facade.referencedPresets(), Tebil::InconsistentPresetLibError);
    }
    // The message of the example.
    EXPECT_EQ(Tebil::InconsistentPresetLibErrorMissingPreset(XoverPresetId{"p1", "c1", "m1.l1"}).message(),
              "Inconsistent preset lib: Preset m1.l1.c1.p1 is missing");
}

TEST_F(DsdPresetLibFacadeTest, EveryInstalledDatabaseMeetsOneRequiredSignature)
{
    installSources();
    // A third definition with the same database bytes, and so the same signature.
    installSource(installed, "src3", *sSource1);
    const QByteArray s1 = signatureOf("src1");
    const QByteArray s2 = signatureOf("src2");
    // Both conditions carry the table below: src1 and src3 must count as two databases with one
    // signature, and src2 must differ from them.
    ASSERT_EQ(signatureOf("src3"), s1);
    ASSERT_NE(s1, s2);
    // An installed database can meet one entry of the list and is then used up. Two times s1 is
    // met by src1 and src3; a third s1 finds none left, although the signature itself is known.
    struct Case
    {
        const char *name;
        QList<QByteArray> required;
        bool met;
    } cases[] = {
        {"none", {}, true},
        {"one", {s1}, true},
        {"both", {s2, s1}, true},
        {"twice_two_databases", {s1, s1}, true},
        {"three_times_two_databases", {s1, s1, s1}, false},
        {"unknown", {s1, QByteArray("x")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The description has no manufacturers, so nothing is referenced and the signatures alone
        // decide.
        DsdPresetLibFacade facade(&installed, "plib",
                                  libraryOf(plibArchive(3, description(c.required, QJsonArray()))));
        ASSERT_TRUE(facade.presetLibDescription());
        EXPECT_EQ(facade.hasAllSignatures(), c.met);
    }
}

TEST_F(DsdPresetLibFacadeTest, ADefinitionWithoutDescriptionReferencesNothing)
{
    installSources();
    // Differs from a broken description: without one there is nothing to miss, so the result is an
    // empty list and not an exception.
    DsdPresetLibFacade facade(&installed, "plib", libraryOf(plibArchive(3)));
    EXPECT_FALSE(facade.presetLibDescription());
    EXPECT_TRUE(facade.hasAllSignatures());
    EXPECT_TRUE(facade.referencedPresets().isEmpty());
}

TEST_F(DsdPresetLibFacadeTest, PresetAndSignatureResolveLibraryRowsAndTheModelsOwnDatabase)
{
    installSources();
    Tebil::XoverPresetListModel model;
    model.setPresetInfos(installed.presetInfoMap());
    // The model supplies the row for the id, and the library supplies the database behind it. The
    // signature belongs to the database that holds the preset, here src2, and not to the preset
    // alone.
    const auto [p3, signature] = Tebil::presetAndSignature(model, XoverPresetId{"p3", "c9", "m2.l1"}, &installed);
    ASSERT_TRUE(p3);
    EXPECT_EQ(presetIdOf(p3), "p3");
    EXPECT_EQ(signature, signatureOf("src2"));
    EXPECT_FALSE(signature.isEmpty());

    // The row is still in the model, but no database can be reached without a library, so the
    // result is a null preset with an empty signature.
    const auto noLibrary = Tebil::presetAndSignature(model, XoverPresetId{"p3", "c9", "m2.l1"}, nullptr);
    EXPECT_EQ(noLibrary.first, nullptr);
    EXPECT_TRUE(noLibrary.second.isEmpty());
    const auto unknown = Tebil::presetAndSignature(model, XoverPresetId{"p4", "c9", "m2.l1"}, &installed);
    EXPECT_EQ(unknown.first, nullptr);

    // A model over one database of its own: its rows resolve there.
    Tebil::XoverPresetListModel own;
    own.setOwnPresetInfos(installed.presetInfoMap().value("src1"));
    // Knowing the infos is not enough: until the model has its database there is nothing to take
    // the preset from.
    EXPECT_EQ(Tebil::presetAndSignature(own, XoverPresetId{"p2", "c1", "m1.l1"}, nullptr).first, nullptr);
    // presetDb returns a pointer to a const database while the model takes a non-const one. With
    // the database set, the same call succeeds although the library is null.
    own.setPresetDb(std::const_pointer_cast<Tebil::DbManager>(installed.presetDb("src1")));
    const auto [p2, ownSignature] = Tebil::presetAndSignature(own, XoverPresetId{"p2", "c1", "m1.l1"}, nullptr);
    ASSERT_TRUE(p2);
    EXPECT_EQ(presetIdOf(p2), "p2");
    EXPECT_EQ(ownSignature, signatureOf("src1"));
}

// --- device positions

TEST(PresetLibUploadPositions, FillTheFactoryBanksFromPositionOneOfBank16)
{
    // One preset is enough for any count, as only its pointer appears in the entries.
    const auto preset = repository().createOwnedPreset(4001);
    // Bank 16 starts at position 1 and so takes 254 presets; the banks from 17 on start at 0 and
    // take 255. Number 255 therefore lands on position 0 of bank 17, and banks 16 to 31 take 254 +
    // 15 * 255 = 4079 in all.
    struct Case
    {
        int count;
        bool up;
        Index last;
    } cases[] = {
        {1, true, Index(1, true, 16)},
        {254, true, Index(254, true, 16)},
        {255, false, Index(0, false, 17)},
        // Position 254 of bank 31 is the last one given out.
        {254 + 15 * 255, true, Index(254, true, 31)},
        {254 + 15 * 255, false, Index(254, false, 31)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        const QList<const Tebik::DPreset *> presets = repeated(c.count, preset.get());
        const QList<Tebil::PresetLibUploadEntry> entries = Tebil::factoryBankEntries(presets, c.up);
        ASSERT_EQ(entries.size(), c.count);
        EXPECT_EQ(entries.first().second, Index(1, c.up, 16));
        EXPECT_EQ(entries.last().second, c.last);
        EXPECT_EQ(entries.last().first, preset.get());
        // Entry 254 is the 255th preset and the first one past bank 16, so this checks the change
        // of banks for the larger counts too.
        if (c.count > 254) {
            EXPECT_EQ(entries[254].second, Index(0, c.up, 17));
        }
    }
    for (bool up : {true, false}) {
        // 4080 presets are one more than the banks hold. The whole list is refused, in both
        // sequences, instead of being cut off.
        const QList<const Tebik::DPreset *> tooMany = repeated(254 + 15 * 255 + 1, preset.get());
        EXPECT_EQ(messageOf([&] { Tebil::factoryBankEntries(tooMany, up); }),
                  "Number of presets exceeds number of reserved banks on device.");
        EXPECT_THROW(Tebil::factoryBankEntries(tooMany, up), Tebil::InconsistentPresetLibError);
    }
    EXPECT_TRUE(Tebil::factoryBankEntries({}, true).isEmpty());
}

TEST(PresetLibUploadPositions, MappingsAreTheDevicesSlotsBelowTheFactoryBanks)
{
    Tebil::XovPresetLibDescription description;
    // Lists p2 before p1, which the expected order below depends on; p9 is not listed at all.
    description.manufacturers = {{"m1", "Maker", {{"l1", {{"c1", {"p2", "p1"}}}}}}};

    Tebik::XoverPresetInfoList list;
    auto add = [&list](const QString &presetId, const Tebik::XoverPresetInfoList::Location &location) {
        Tebik::XoverPresetInfoList::Info info;
        info.productLineId = "m1.l1";
        info.speakerComponentId = "c1";
        info.presetId = presetId;
        info.location = location;
        // Adding a second position of a preset throws, and p1 and p2 both get several. Without the
        // catch the test would end at the second p1.
        try {
            list.addInfo(info);
        } catch (const Tebik::Exception &) {
            // A second position of the same preset is recorded all the same.
        }
    };
    add("p1", Index(3, false, 3));
    // Bank 20 lies in the range that the upload fills itself, so this position must not be
    // reported; bank 15 on the next line is the last one below that range.
    add("p1", Index(4, false, 20));
    add("p1", Index(5, false, 15));
    // This location is a plain number and not a bank position, so it yields no slot.
    add("p2", qint32(7));
    // Position 255 is outside the 0 to 254 that a bank offers, so it is left out as well, although
    // the bank is low enough.
    add("p2", Index(255, false, 0));
    add("p2", Index(9, true, 2));
    add("p9", Index(1, false, 1));

    // Sorted by the description first, hence p2 before p1, and within one preset by the order in
    // which its positions were added.
    const QList<Index> expected{Index(9, true, 2), Index(3, false, 3), Index(5, false, 15)};
    EXPECT_EQ(Tebil::deviceIndicesOf(description, list), expected);
    EXPECT_TRUE(Tebil::deviceIndicesOf(Tebil::XovPresetLibDescription(), list).isEmpty());
}

// --- the upload to a simulated amplifier

//! The simulated amplifier 4:176 model 1, naming the step of each command it handles.
class RecordingAmp2 : public Tebil::Amp2MockDevice
{
public:
    RecordingAmp2()
        : Amp2MockDevice(deviceData176(), &repository(), amp2Type, 0x5EED0270u)
    {
        setLivePreset(*Tebil::createDefaultPresetForType(&repository(), amp2Type));
        setResponseInterval(1);
    }

    // Notes the step before the base class answers, so the list follows the order in which the
    // commands arrive. The answer itself is left to the base class.
    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        const int type = command.header->type();
        const bool request = command.header->isRequest();
        // A command that matches none of the branches keeps this name. It would show up in the
        // compared list and fail the test rather than be overlooked.
        QString step = QStringLiteral("other %1").arg(type);
        if (type == 7)
            step = QStringLiteral("erase");
        else if (type == 5)
            step = QStringLiteral("delete");
        else if (type == 6 && !request)
            step = QStringLiteral("store");
        else if (type == 3)
            step = request ? QStringLiteral("list") : QStringLiteral("libdata");
        else if (type == 4 && request)
            step = QStringLiteral("active");
        // Consecutive commands of one step count once.
        if (steps.isEmpty() || steps.last() != step)
            steps.append(step);
        return Amp2MockDevice::handleMessage(command);
    }

    // Static because the constructor calls it to build the argument for the base class, when the
    // members of this class do not exist yet.
    static Tebik::DeviceData deviceData176()
    {
        Tebik::DeviceData data;
        // The braces set the rest of the block to zero; only the first value, the device type, is
        // filled in.
        Tebik::DeviceData::Block block{};
        block[0] = 176;
        data.append(block);
        data.setVendorId(4);
        return data;
    }

    QStringList steps;
};

/*!
 * The simulated amplifier with its sync manager; the installed library holds
 * both source definitions.
 */
class DsdPresetLibUploadTest : public DsdPresetLibFacadeTest
{
protected:
    // The manager takes plain pointers to the live preset and the device, so both must exist
    // first. The members are declared in that order too, and the manager is destroyed before them.
    void SetUp() override
    {
        device = std::make_unique<RecordingAmp2>();
        manager = std::make_unique<Tebil::SyncManagerAmp2>(live.get(), device.get(), nullptr, nullptr);
        installSources();
    }

    std::unique_ptr<Tebik::DPreset> live = repository().createOwnedPreset(4001);
    std::unique_ptr<RecordingAmp2> device;
    std::unique_ptr<Tebil::SyncManagerAmp2> manager;
};

TEST_F(DsdPresetLibUploadTest, TheDataPlacesClonedLibraryPresetsAndReferencedPresetsInSeparateSequences)
{
    // Version 260 does not fit into one byte: 260 - 256 = 4, which is the value expected in
    // libVersion below.
    DsdPresetLibFacade facade(
        &installed, "plib", libraryOf(plibArchive(260, plibDescription({signatureOf("src1"), signatureOf("src2")}))));
    const std::shared_ptr<Tebil::GlobalPresetContext> context = manager->presetContext();
    ASSERT_TRUE(context);
    Tebil::PresetLibUploadTarget target = DsdPresetLibFacade::uploadTargetOf(*manager);
    EXPECT_EQ(target.typeId, amp2Type);
    EXPECT_EQ(target.presetContext, context);
    // Counted after the target was made, so whatever that holds is part of the base value and only
    // the clones can change the number.
    const long holders = context.use_count();
    // The device knows "m1" under another name and has a brand of its own. The merged map must
    // take "Maker" from the description, keep "aa" and add "m2".
    target.brandMap = {{"m1", "Old name"}, {"aa", "Device brand"}};
    {
        // The data lives in an inner block so that its clones are destroyed before the holders are
        // counted again behind it.
        const Tebil::PresetLibUploadData data = facade.buildUploadData(target);
        const QList<const Tebik::DPreset *> library = facade.preset(amp2Type)->presets();
        const QList<const Tebik::DPreset *> referenced = facade.referencedPresets();
        ASSERT_EQ(data.presets.size(), 2u);
        // The two cloned presets hold the context once each. The three referenced ones are not
        // cloned and add nothing.
        EXPECT_EQ(context.use_count(), holders + 2);
        // The two sequences are counted independently, and both begin at position 1 of bank 16:
        // the clones take the one with true, the referenced presets the one with false.
        const QList<Tebil::PresetLibUploadEntry> expected{
            {data.presets[0].get(), Index(1, true, 16)},  {data.presets[1].get(), Index(2, true, 16)},
            {referenced[0], Index(1, false, 16)},         {referenced[1], Index(2, false, 16)},
            {referenced[2], Index(3, false, 16)},
        };
        EXPECT_EQ(data.entries, expected);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NE(data.presets[i].get(), library[i]) << "a clone, not the library's own preset";
            EXPECT_EQ(nameOf(data.presets[i].get()), nameOf(library[i]));
            EXPECT_EQ(data.presets[i]->context(), context);
        }
        EXPECT_TRUE(data.mappings.isEmpty()) << "the device holds no crossover presets yet";
        EXPECT_EQ(data.brandMapBlock,
                  Tebik::encodeBrandMap({{"aa", "Device brand"}, {"m1", "Maker"}, {"m2", "Other"}}));
        EXPECT_EQ(data.libVersion, (std::array<quint8, 4>{4, 4, 0, 0})) << "the version's low byte";
    }
    EXPECT_EQ(context.use_count(), holders);
}

TEST_F(DsdPresetLibUploadTest, WithoutDescriptionOnlyTheLibraryPresetsGo)
{
    DsdPresetLibFacade facade(&installed, "plib", libraryOf(plibArchive(7)));
    // This form takes the manager directly, in place of a target that was prepared and changed by
    // the test.
    const Tebil::PresetLibUploadData data = facade.buildUploadData(*manager);
    ASSERT_EQ(data.entries.size(), 2);
    EXPECT_EQ(data.entries.last().second, Index(2, true, 16));
    EXPECT_TRUE(data.mappings.isEmpty());
    // Without a description there are no brand names to add, and the block stays empty instead of
    // repeating the names of the device.
    EXPECT_TRUE(data.brandMapBlock.isEmpty());
    EXPECT_EQ(data.libVersion, (std::array<quint8, 4>{4, 7, 0, 0}));
}

TEST_F(DsdPresetLibUploadTest, ADeviceNoLibraryServesGetsOnlyTheReferencedPresets)
{
    DsdPresetLibFacade facade(&installed, "plib",
                              libraryOf(plibArchive(3, plibDescription({signatureOf("src1"), signatureOf("src2")}))));
    Tebil::PresetLibUploadTarget target = DsdPresetLibFacade::uploadTargetOf(*manager);
    // Type 177 matches no extra library in the archive. That is no error: the clones are left out,
    // and the referenced presets start at the same position as ever.
    target.typeId = Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(177), {1});
    ASSERT_FALSE(facade.preset(target.typeId));
    const Tebil::PresetLibUploadData data = facade.buildUploadData(target);
    EXPECT_TRUE(data.presets.empty());
    ASSERT_EQ(data.entries.size(), 3);
    EXPECT_EQ(data.entries.first().second, Index(1, false, 16));
}

TEST_F(DsdPresetLibUploadTest, FailuresLeaveNoData)
{
    // The definition is gone from the library the facade reads.
    DsdPresetLibFacade missing(&installed, "plib", nullptr);
    try {
        missing.buildUploadData(*manager);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Preset Lib missing during upload process.");
    }

    // The number of holders before the attempt, to be compared once the exception has passed.
    const long holders = manager->presetContext().use_count();
    // Only the signature of src1 is listed, so p2 and p1 resolve and the failure comes at the
    // third preset, p3.
    DsdPresetLibFacade inconsistent(&installed, "plib",
                                    libraryOf(plibArchive(3, plibDescription({signatureOf("src1")}))));
    EXPECT_EQ(messageOf([&] { inconsistent.buildUploadData(*manager); }),
              "Inconsistent preset lib: DDD signature mismatch for m2.l1.c9.p3");
    EXPECT_EQ(manager->presetContext().use_count(), holders) << "the clones went with the exception";
}

TEST_F(DsdPresetLibUploadTest, TheUploadInstallsTheLibraryOnTheDeviceInOrder)
{
    // The device holds p1 of src1 below the factory banks already.
    const Tebik::DPreset *p1 = installed.presetDb("src1")->presetModel()->parsedPreset(0);
    ASSERT_EQ(presetIdOf(p1), "p1");
    // The upload should have something to remove, so p1 is first stored at position 3 of bank 0.
    // Storing runs asynchronously, hence the spy and the wait.
    ZuvTest::RequestSpy stored(device->presetListSyncer()->submitPreset(p1, Index(3, false, 0), false));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return stored.endings() == 1; }, 5000));
    // The wait ends with any outcome; this line makes sure that it was success.
    ASSERT_EQ(stored.finished, 1);
    // The manager has to learn of the stored preset. If its list still lacked p1, the upload would
    // find no slot to delete and the "delete" step would be missing.
    manager->resyncXoverPresetList();
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] { return manager->xoverPresetInfoList().contains(XoverPresetId{"p1", "c1", "m1.l1"}); }, 5000));

    DsdPresetLibFacade facade(
        &installed, "plib", libraryOf(plibArchive(260, plibDescription({signatureOf("src1"), signatureOf("src2")}))));
    const long holders = manager->presetContext().use_count();
    // Drops the steps of the preparation, so that the comparison below covers the upload alone.
    device->steps.clear();
    Tebil::PresetLibUploadRequest *request = facade.createUploadRequest(*manager);
    ASSERT_TRUE(request);
    EXPECT_EQ(manager->presetContext().use_count(), holders) << "the clones are gone once the request is returned";
    // Attached before the test waits for anything, so that the end of the request is not missed.
    ZuvTest::RequestSpy spy(request);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 5000));
    EXPECT_EQ(spy.finished, 1);
    // The new list makes the syncer read which preset runs; the upload does
    // not wait for that read, so its command may still be on its way.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !device->presetListSyncer()->pendingActivePresetRequest(); }, 5000));

    // The order matters: old presets go before new ones are stored, and the library data follows
    // only when all presets are in place. The five stores appear as one step.
    EXPECT_EQ(device->steps, (QStringList{"erase", "delete", "store", "libdata", "list", "active"}));
    const QList<Index> stores = device->presetStore().keys();
    EXPECT_FALSE(stores.contains(Index(3, false, 0))) << "the mapped slot was deleted";
    // The two presets of the extra library in one sequence and the three referenced ones in the
    // other, the same positions that the upload data gave them.
    for (const Index &index : {Index(1, true, 16), Index(2, true, 16), Index(1, false, 16), Index(2, false, 16),
                               Index(3, false, 16)}) {
        EXPECT_TRUE(stores.contains(index)) << index.toString().toStdString();
    }
    // Version 260 arrives as its low byte, 260 - 256 = 4.
    EXPECT_EQ(device->libraryVersion(), 4);
    // The device had no brand names of its own, so exactly the two manufacturers of the
    // description remain.
    EXPECT_EQ(device->brandMap(), (QMap<QString, QString>{{"m1", "Maker"}, {"m2", "Other"}}));
}

} // namespace
