// Crossover presets going to a device of the second amplifier family over the
// scripted device: a preset database's presets, a selection of them, and the
// presets user presets need, with the device's crossover list, the factory
// banks, the duplicates question and the brand map.
#include "tebil/devices/projectdeviceuploader.h"

#include "tebik/binpreset/brandmap.h"
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebil/devices/syncmanageramp2.h"

#include "logcapture.h"
#include "uploadfixture.h"

#include <cstring>

using namespace SyncTest;
using namespace UploadTest;
using Tebil::FullId;
using Tebil::ProjectDeviceUploader;
using ZuvTest::hex;
using ZuvTest::LogCapture;
using ZuvTest::pump;

namespace {

// Names under which the scripted answers group the device's commands. Tests compare
// side.newKinds() with lists of them, so the order in such a list is the order of sending.
const QString Store = QStringLiteral("store");
const QString Xover = QStringLiteral("xover");
// A list write carries the brand map block.
const QString ListWrite = QStringLiteral("reorder");
// Default product line of the presets made here. Its brand key is the part before the last dot,
// AB, which is why the brand maps below use AB for it.
const QString Line = QStringLiteral("AB.line");
const QString Top = QStringLiteral("top");

// An entry of the device's crossover list as the tests describe it. Component and product line are
// not given because xoverListBlock writes the same ones for all entries.
struct OnDevice
{
    Index index;
    QString presetId;
};

// The members run from preset to product line, the reverse of the logged form: idOf("p1") is
// logged as FullId(AB.line.top.p1).
FullId idOf(const QString &presetId)
{
    return FullId{presetId, Top, Line};
}

// A preset of type 4000 whose speaker metadata carries the same three ids that a crossover list
// entry has. They must agree with xoverListBlock, or an upload would not recognise the preset as a
// duplicate of its copy on the device.
std::unique_ptr<Tebik::DPreset> xoverPreset(const QString &presetId, const QString &productLine = Line)
{
    auto p = preset(4000);
    const auto set = [&p](const char *item, const QString &text) {
        p->setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/speaker-meta/") + QLatin1String(item)), text,
                    false);
    };
    set("product-line-id", productLine);
    set("product-line-name", QStringLiteral("Line"));
    set("speaker-component-id", Top);
    set("speaker-component-name", QStringLiteral("Top"));
    set("preset-id", presetId);
    set("preset-display-name", QStringLiteral("Preset ") + presetId);
    return p;
}

//! A crossover list block, with a brand map when there are brands.
QByteArray xoverListBlock(const QList<OnDevice> &presets, const QMap<QString, QString> &brands)
{
    // Four header bytes come first. Without brands they stay zero and the entries begin at offset
    // 4; with brands the first byte changes and the encoded map stands between header and entries.
    QByteArray block = hex("00 00 00 00");
    if (!brands.isEmpty()) {
        block[0] = char(0x60);
        Tebik::BrandMapList list;
        // QMap iterates in key order, so the encoded map is sorted by brand key however the test
        // lists the brands.
        for (auto it = brands.cbegin(); it != brands.cend(); ++it)
            list.append({it.key(), it.value()});
        block += Tebik::encodeBrandMap(list);
    }
    for (const OnDevice &p : presets) {
        // Entries have a fixed size of 152 bytes. The zero fill ends the texts at offsets 8, 48
        // and 88, so a preset id has room for at most 152 - 88 = 64 bytes.
        QByteArray r(152, '\0');
        r[0] = char(p.index.bank);
        r[1] = char(p.index.position);
        r[3] = 2;
        // The temporary from toLatin1() lives until the end of the full expression, so its data
        // stays valid during the copy. Latin-1 uses one byte per character, which makes the
        // string's size the byte count.
        std::memcpy(r.data() + 8, Line.toLatin1().constData(), size_t(Line.size()));
        std::memcpy(r.data() + 48, "top", 3);
        std::memcpy(r.data() + 88, p.presetId.toLatin1().constData(), size_t(p.presetId.size()));
        block.append(r);
    }
    return block;
}

// Runs uploads against a scripted device. A test usually gives the device its crossover list with
// setDeviceXovers, builds a preset database with database, starts an upload, and looks at stored()
// and side.newKinds() before answerRest lets the upload finish. Nothing is answered by itself, so
// a test can stop at any step and check what has been sent so far.
class XoverUpload : public ::testing::Test
{
protected:
    // The parent is an object of its own so that a test can delete it while an upload runs, with
    // device and manager still alive.
    XoverUpload() : device(&communicator, "127.0.0.171", 176)
    {
        syncer = new Tebik::PresetListSyncerAmp2(&device, false);
        device.setPresetListSyncer(syncer);
        manager = std::make_unique<Tebil::SyncManagerAmp2>(live.get(), &device, nullptr, nullptr);
        parent = std::make_unique<QObject>();
    }

    //! The device's crossover list as a read from the device gives it.
    void setDeviceXovers(const QList<OnDevice> &presets, const QMap<QString, QString> &brands = {})
    {
        // The read has to be requested and pumped out before there is a command that the block can
        // answer.
        syncer->retrieveXoverList();
        pump();
        side.block(Xover, xoverListBlock(presets, brands));
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_EQ(syncer->xoverListState(), 0);
        // Forgets the read made here, so that the next newKinds() shows what the upload itself
        // sends.
        side.newKinds();
        device.submittedPresets.clear();
    }
    //! A database of crossover presets p<id> for the ids, with its brand map.
    std::shared_ptr<Tebil::DbManager> database(const QStringList &presetIds,
                                               const QMap<QString, QString> &brands = {})
    {
        // The rows hold raw pointers into this member, which must own the presets until dddWith
        // has written them out as XML. After that the database no longer needs them, so the next
        // call may clear them.
        presets.clear();
        QList<Row> rows;
        for (const QString &id : presetIds) {
            // An empty id stands for an amplifier preset of type 4002, which has no crossover
            // metadata.
            presets.push_back(id.isEmpty() ? preset(4002) : xoverPreset(id));
            rows.append({QStringLiteral("Row ") + id, presets.back().get()});
        }
        ProjectSpec spec;
        // The same number as the device in the constructor is built with, so that library and
        // device belong together.
        spec.deviceType = 176;
        spec.modelId = 1;
        // Appears as the library's name in the messages the tests expect.
        spec.modelName = QStringLiteral("Library");
        return dddWith(dir, spec, rows, false, brands);
    }
    QFuture<void> startUpload(std::shared_ptr<Tebil::DbManager> db, const QMap<QString, QString> &brands = {})
    {
        // The pump runs the queued work, so on return the first commands have been sent or the
        // upload has already been refused.
        QFuture<void> f = ProjectDeviceUploader::startUpload(std::move(db), manager.get(), brands, parent.get());
        pump();
        return f;
    }
    QFuture<void> uploadPresets(std::shared_ptr<Tebil::DbManager> db, const QList<int> &ids)
    {
        // The ids count the database's rows from 0: {1, 2} picks p1 and p2 out of p0, p1 and p2.
        QFuture<void> f = ProjectDeviceUploader::uploadPresets(std::move(db), ids, manager.get(), {}, parent.get());
        pump();
        return f;
    }
    //! Preset ids the device received, with their indexes.
    QList<QPair<QString, Index>> stored()
    {
        // Decodes what was really sent instead of trusting the database. Presets of another type
        // than 4000 have no preset id to read and appear by type, for example "type 4002". Nothing
        // is consumed, so it can be called repeatedly.
        QList<QPair<QString, Index>> result;
        for (const auto &submitted : qAsConst(device.submittedPresets)) {
            const std::unique_ptr<Tebik::DPreset> p = converter().binaryToTree(submitted.images.value(0));
            const QString id = p->configTypeId() == 4000
                                   ? p->value(Tebik::TIAddr::fromString(QStringLiteral("/device/speaker-meta/preset-id")))
                                         .toString()
                                   : QStringLiteral("type %1").arg(p->configTypeId());
            result.append({id, submitted.index});
        }
        return result;
    }
    //! Finishes the upload: stores and the brand map answered, the crossover list read again.
    void answerRest()
    {
        // Each loop does nothing when no such command is pending, so this also fits an upload that
        // sent nothing. The final read is answered with an empty list; a test that uploads again
        // and needs entries on the device must call setDeviceXovers once more.
        while (side.pending(Store) > 0)
            side.ok(Store);
        while (side.pending(ListWrite) > 0)
            side.ok(ListWrite);
        while (side.pending(Xover) > 0)
            side.block(Xover, xoverListBlock({}, {}));
    }

    QTemporaryDir dir;
    PromptGuard guard;
    // Must stay below guard: members are initialised in the order of declaration, and this
    // reference binds to the object that guard creates.
    ScriptedPrompt &prompt = *guard.prompt;
    // Declared before device and side, which are built on it, so that it is destroyed after them.
    ZuvTest::ScriptedCommunicator communicator;
    PresetDevice device;
    ZuvTest::ScriptedAnswers side{communicator};
    Tebik::PresetListSyncerAmp2 *syncer = nullptr;
    // The manager gets a plain pointer to this preset, so it is declared first and outlives the
    // manager.
    std::unique_ptr<Tebik::DPreset> live = preset(4001);
    std::unique_ptr<Tebil::SyncManagerAmp2> manager;
    std::unique_ptr<QObject> parent;
    // Owns the presets that the rows of database() point to. Growing the vector moves the owning
    // pointers, not the presets, so pointers already taken stay valid.
    std::vector<std::unique_ptr<Tebik::DPreset>> presets;
};

// An entry at Index(0, false, 16) counts as pre-installed, unlike the one at Index(7, false, 2) in
// a later test, which may be written over. One such conflict stops everything: p1 has no copy on
// the device and is still not sent.
TEST_F(XoverUpload, ADuplicateInTheFactoryBanksRefusesTheWholeUpload)
{
    const struct
    {
        bool selection;
        const char *title;
        const char *text;
        const char *log;
    } rows[] = {
        {false, "Preset Library Upload Forbidden",
         "The preset library \"Library\" conflicts with pre-installed presets on \"Rack 1\".", "No upload to"},
        // It names the preset in the way and what the user can do.
        {true, "Preset Upload Forbidden",
         "The selection holds preset(s) pre-installed on \"Rack 1\": \"Top (Preset p0)\". Pre-installed presets "
         "cannot be replaced: leave them out of the selection and upload the others.",
         "No upload selction to"},
    };
    // Set once for both rows, since a refused upload sends nothing and leaves the list as it was.
    setDeviceXovers({{Index(0, false, 16), QStringLiteral("p0")}});
    for (const auto &row : rows) {
        prompt.messages.clear();
        const auto db = database({QStringLiteral("p0"), QStringLiteral("p1")});
        LogCapture log;
        const QFuture<void> future = row.selection ? uploadPresets(db, {0, 1}) : startUpload(db);
        // The refusal needs no answer from the device, so the future is finished as soon as the
        // call has been pumped.
        EXPECT_TRUE(future.isFinished());
        EXPECT_TRUE(side.newKinds().isEmpty()) << "nothing is sent";
        // The conflict is found before the duplicates question, which would offer a choice that
        // does not exist for pre-installed presets.
        EXPECT_TRUE(prompt.askedDuplicates.isEmpty());
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages.first().title, QString::fromUtf8(row.title));
        EXPECT_EQ(prompt.messages.first().text, QString::fromUtf8(row.text)) << prompt.messages.first().text.toStdString();
        EXPECT_EQ(prompt.messages.first().button, Tebil::UploadPrompt::Button::Close);
        EXPECT_TRUE(log.contains(QtDebugMsg, QString::fromUtf8(row.log)));
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Attempted upload conflicts with pre-installed presets")));
    }
}

// p0 is on the device and in the database but not in the selection, so it is no duplicate for this
// upload. The duplicates check has to look at the selected rows alone.
TEST_F(XoverUpload, ASelectionWithoutDuplicatesGoesToFreeSlotsWithoutAQuestion)
{
    // The brand is the same here and in the database, which is what keeps a brand map write out of
    // the expected commands.
    setDeviceXovers({{Index(0, false, 0), QStringLiteral("p0")}}, {{QStringLiteral("AB"), QStringLiteral("Brand")}});
    const auto db = database({QStringLiteral("p0"), QStringLiteral("p1"), QStringLiteral("p2")},
                             {{QStringLiteral("AB"), QStringLiteral("Brand")}});
    LogCapture log;
    const QFuture<void> future = uploadPresets(db, {1, 2});

    EXPECT_TRUE(prompt.askedDuplicates.isEmpty());
    EXPECT_TRUE(prompt.messages.isEmpty());
    const auto sent = stored();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).first, QStringLiteral("p1"));
    EXPECT_EQ(sent.at(1).first, QStringLiteral("p2"));
    EXPECT_NE(sent.at(0).second, Index(0, false, 0)) << "the occupied slot is not chosen";
    EXPECT_NE(sent.at(0).second, sent.at(1).second);
    EXPECT_FALSE(sent.at(0).second.up);
    // All brands match: no brand map; the list read comes last.
    EXPECT_EQ(side.newKinds(), (QStringList{Store, Store, Xover}));
    // Qt 6 writes "QList" in front of the list.
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Upload presets")));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("(1, 2) to")));
    // Sending is not enough: the future waits for the answers to the stores and to the list read.
    EXPECT_FALSE(future.isFinished());
    answerRest();
    EXPECT_TRUE(future.isFinished());
    EXPECT_FALSE(future.isCanceled());
    EXPECT_TRUE(prompt.messages.isEmpty());
}

// p0 has a copy at Index(7, false, 2), p1 has none. Skip leaves p0 out, Reupload sends it to
// exactly that index, and Cancel sends nothing, not even p1.
TEST_F(XoverUpload, DuplicatesAreSkippedOrWrittenOverTheirCopyAsTheUserAnswers)
{
    using Choice = ScriptedPrompt::DuplicateChoice;
    const struct
    {
        Choice choice;
        QStringList storedIds;
        bool overwritten;
    } rows[] = {
        {Choice::Skip, {QStringLiteral("p1"), QStringLiteral("type 4002")}, false},
        {Choice::Reupload, {QStringLiteral("p0"), QStringLiteral("p1"), QStringLiteral("type 4002")}, true},
        {Choice::Cancel, {}, false},
    };
    for (const auto &row : rows) {
        // Needed for each row, because answerRest has replaced the device's list with an empty one
        // at the end of the row before.
        setDeviceXovers({{Index(7, false, 2), QStringLiteral("p0")}});
        prompt.duplicateChoice = row.choice;
        prompt.askedDuplicates.clear();
        device.submittedPresets.clear();
        // The amplifier preset has no entry in the crossover list: it goes to a free slot.
        const auto db = database({QStringLiteral("p0"), QStringLiteral("p1"), QString()});
        const QFuture<void> future = startUpload(db);
        // One question about one duplicate. The amplifier preset and p1 must not be counted.
        EXPECT_EQ(prompt.askedDuplicates, QList<int>{1});
        EXPECT_EQ(prompt.askedDevice, QStringLiteral("Rack 1"));
        const auto sent = stored();
        QStringList ids;
        for (const auto &s : sent)
            ids.append(s.first);
        EXPECT_EQ(ids, row.storedIds);
        if (row.overwritten) {
            // Stores follow the order of the rows, so p0 comes first when it is sent at all. A
            // free slot here would leave two copies of p0 on the device.
            EXPECT_EQ(sent.first().second, Index(7, false, 2));
        }
        if (row.choice == Choice::Cancel) {
            EXPECT_TRUE(future.isFinished());
            EXPECT_TRUE(side.newKinds().isEmpty());
        }
        answerRest();
        EXPECT_TRUE(future.isFinished());
        side.newKinds();
    }
}

// Three sources are merged. AB is Brand on the device, Old in the database and Brand from the
// caller; the caller wins, so AB does not change. CD is new and causes the write. ZZ is known to
// the device alone and has to be kept, because the map is sent as a whole.
TEST_F(XoverUpload, ANewBrandSendsOneMapMergedWithTheDevicesBrands)
{
    setDeviceXovers({}, {{QStringLiteral("AB"), QStringLiteral("Brand")}, {QStringLiteral("ZZ"), QStringLiteral("Z")}});
    const auto db = database({QStringLiteral("p0")}, {{QStringLiteral("AB"), QStringLiteral("Old")}});
    // The caller's name wins over the database's.
    startUpload(db, {{QStringLiteral("AB"), QStringLiteral("Brand")}, {QStringLiteral("CD"), QStringLiteral("New")}});

    EXPECT_EQ(side.newKinds(), (QStringList{Store, ListWrite, Xover}));
    // Taken out by hand so that this command can be answered with an error while the store is
    // still waiting.
    const Tebik::DeviceCommand write = side.take(ListWrite);
    const QByteArray expected =
        hex("04 FF 00 00") + Tebik::encodeBrandMap({{QStringLiteral("AB"), QStringLiteral("Brand")},
                                                    {QStringLiteral("CD"), QStringLiteral("New")},
                                                    {QStringLiteral("ZZ"), QStringLiteral("Z")}});
    // The comparison covers the end of the block, where header and map stand; the bytes in front
    // of them are not checked here.
    EXPECT_TRUE(write.blockData.endsWith(expected)) << write.blockData.toHex(' ').toStdString();

    // A failing brand map is reported under its own name, and the upload goes on.
    communicator.answerError(write, 4);
    pump();
    answerRest();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.first().text,
              QStringLiteral("Uploading the preset \"Brand Map\" to \"Rack 1\" failed: The request was rejected by "
                             "device (Code 4)."));
}

// The selection holds just the first of the two rows, yet it is refused like the full upload: the
// check covers the whole database. The device's list is empty, so the refusal cannot come from a
// conflict there.
TEST_F(XoverUpload, DuplicateFullIdsInTheDatabaseMakeItInvalidOnBothRoads)
{
    setDeviceXovers({});
    for (bool selection : {false, true}) {
        prompt.messages.clear();
        const auto db = database({QStringLiteral("p0"), QStringLiteral("p0")});
        const QFuture<void> future = selection ? uploadPresets(db, {0}) : startUpload(db);
        EXPECT_TRUE(future.isFinished());
        EXPECT_TRUE(side.newKinds().isEmpty());
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages.first().title, QStringLiteral("Invalid DDD"));
        EXPECT_EQ(prompt.messages.first().text,
                  QStringLiteral("The preset library \"Library\" is invalid, as it contains duplicate presets."));
    }
}

// No setDeviceXovers here: the list has never been read, so the upload must fetch it before it can
// look for duplicates and free slots.
TEST_F(XoverUpload, TheCrossoverListIsReadFirstWhenItIsNotInStep)
{
    const auto db = database({QStringLiteral("p0")});
    const struct
    {
        bool fails;
    } rows[] = {{true}, {false}};
    // The failing row goes first. It leaves the list unread, so the second upload has to begin
    // with a read again.
    for (const auto &row : rows) {
        prompt.messages.clear();
        device.submittedPresets.clear();
        const QFuture<void> future = startUpload(db);
        EXPECT_EQ(side.newKinds(), QStringList{Xover});
        if (row.fails) {
            side.timeout(Xover);
            EXPECT_TRUE(future.isFinished());
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages.first().text,
                      QStringLiteral("Failed to check device state before upload on Rack 1: No answer was received "
                                     "from the device."));
            EXPECT_TRUE(device.submittedPresets.isEmpty());
        } else {
            side.block(Xover, xoverListBlock({}, {}));
            // The stores wait for the first list. The second read is the one that follows the
            // stores and refreshes the list.
            EXPECT_EQ(side.newKinds(), (QStringList{Store, Xover}));
            side.ok(Store);
            // The same timeout now hits the read after the stores. The preset is already on the
            // device, so the message has the title for errors after an upload and not the text
            // about the check before it.
            side.timeout(Xover);
            EXPECT_TRUE(future.isFinished());
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages.first().title, QStringLiteral("Error After Uploading Project"));
        }
    }
}

// The parent ends the upload, not the read it was waiting for. The list still arrives afterwards,
// and that late answer must neither start a store nor open a box without its parent.
TEST_F(XoverUpload, AParentDeletedWhileTheListIsReadEndsTheUploadUnseen)
{
    const auto db = database({QStringLiteral("p0")});
    const QFuture<void> future = startUpload(db);
    EXPECT_EQ(side.newKinds(), QStringList{Xover});
    parent.reset();
    EXPECT_TRUE(future.isCanceled());
    side.block(Xover, xoverListBlock({}, {}));
    EXPECT_TRUE(side.newKinds().isEmpty());
    EXPECT_TRUE(device.submittedPresets.isEmpty());
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(XoverUpload, ADeviceWithoutAFreeSlotGetsNoPresetAndOneMessage)
{
    // Every index of every bank but the live slot holds a crossover preset.
    QByteArray block = hex("00 00 00 00");
    // 256 banks of 256 positions less the live slot make 65535 entries, so the block has 4 + 65535
    // * 152 = 9961324 bytes. Reserving them avoids copying the block again and again while it
    // grows.
    block.reserve(4 + 65535 * 152);
    for (int bank = 0; bank < 256; ++bank) {
        for (int position = 0; position < 256; ++position) {
            if (bank == 0 && position == 255)
                continue;
            QByteArray r(152, '\0');
            r[0] = char(bank);
            r[1] = char(position);
            // A product line other than AB.line keeps p0 and p1 of the database from being
            // duplicates of these entries, which would bring up the question and give them a slot
            // to overwrite.
            std::memcpy(r.data() + 8, "full.line", 9);
            // Component from the bank and id from the position give each entry its own full id:
            // bank 3, position 7 becomes c3 with p7.
            const QByteArray component = "c" + QByteArray::number(bank);
            std::memcpy(r.data() + 48, component.constData(), size_t(component.size()));
            const QByteArray id = "p" + QByteArray::number(position);
            std::memcpy(r.data() + 88, id.constData(), size_t(id.size()));
            block.append(r);
        }
    }
    // The steps of setDeviceXovers by hand, since its entries can carry neither another product
    // line nor another component.
    syncer->retrieveXoverList();
    pump();
    side.block(Xover, block);
    ASSERT_EQ(syncer->xoverPresetInfoList().totalPresetCount(), 65535);
    side.newKinds();

    const auto db = database({QStringLiteral("p0"), QStringLiteral("p1")});
    LogCapture log;
    // The device has no brands, so the caller's brand makes a map write due. This shows that the
    // missing slot stops the presets but not the rest of the upload.
    const QFuture<void> future = startUpload(db, {{QStringLiteral("AB"), QStringLiteral("Brand")}});
    EXPECT_TRUE(device.submittedPresets.isEmpty());
    EXPECT_EQ(side.newKinds(), (QStringList{ListWrite, Xover})) << "the brand map and the list read still go";
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.first().text,
              QStringLiteral("Uploading the preset \"Row p0\" to \"Rack 1\" failed: Application Error."));
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("No free slot for")), 1) << "the second preset is not tried";
    answerRest();
    EXPECT_TRUE(future.isFinished());
}

// ------------------------------------------------- crossover presets user presets need

TEST(BrandKey, IsTheProductLineUpToItsLastDot)
{
    // Cut at the last dot, not the first: ab.cd.ef gives ab.cd. Without a dot the whole text is
    // the key, and an empty line gives an empty key.
    EXPECT_EQ(Tebil::brandKeyOf(QStringLiteral("ab.cd.ef")), QStringLiteral("ab.cd"));
    EXPECT_EQ(Tebil::brandKeyOf(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(Tebil::brandKeyOf(QString()), QString());
}

// Uploads by full id instead of from a database. The upload asks a provider for the presets it
// finds missing; the provider here records each request in asked and returns either a fresh preset
// or the reason number the test has set for that preset id.
class UserPresetXovers : public XoverUpload
{
protected:
    QFuture<void> upload(const QList<FullId> &needed, const QMap<QString, QString> &brands = {})
    {
        // The provider captures this fixture, so it must not be called after the test has ended.
        // No parent is given, so here no deleted object can end the upload.
        QFuture<void> f = ProjectDeviceUploader::uploadUserPresets(
            needed,
            [this](const FullId &id) -> std::variant<std::unique_ptr<Tebik::DPreset>, int> {
                asked.append(id);
                const auto reason = reasons.constFind(id.presetId);
                if (reason != reasons.cend())
                    return *reason;
                return xoverPreset(id.presetId);
            },
            manager.get(), brands, nullptr);
        pump();
        return f;
    }

    QList<FullId> asked;
    QHash<QString, int> reasons;
};

// p2, p1, p0, p1 are needed and p0 is on the device. The rest is made unique and sorted, so the
// provider is asked for p1 and p2 once each, and never for p0.
TEST_F(UserPresetXovers, InstallsEachMissingPresetOnceInOrder)
{
    setDeviceXovers({{Index(0, false, 0), QStringLiteral("p0")}});
    LogCapture log;
    const QFuture<void> future =
        upload({idOf(QStringLiteral("p2")), idOf(QStringLiteral("p1")), idOf(QStringLiteral("p0")),
                idOf(QStringLiteral("p1"))});

    EXPECT_EQ(asked, (QList<FullId>{idOf(QStringLiteral("p1")), idOf(QStringLiteral("p2"))}));
    const auto sent = stored();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).first, QStringLiteral("p1"));
    EXPECT_EQ(sent.at(1).first, QStringLiteral("p2"));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Found missing: QList(FullId(AB.line.top.p1), "
                                                        "FullId(AB.line.top.p2))")));
    // This line shows the list as the caller gave it, beginning with p2, in contrast to the sorted
    // list of missing presets.
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Checking for XOVs QList(FullId(AB.line.top.p2), ")));
    answerRest();
    EXPECT_TRUE(future.isFinished());
}

// A reason instead of a preset skips that one entry and the upload goes on. Reason 0 is logged as
// a warning, because the preset is lost; reason 3 is only a debug line, because the preset is in
// the factory library.
TEST_F(UserPresetXovers, PresetsTheProviderCannotGiveAreLeftOut)
{
    setDeviceXovers({});
    reasons.insert(QStringLiteral("lost"), 0);
    reasons.insert(QStringLiteral("factory"), 3);
    LogCapture log;
    upload({idOf(QStringLiteral("lost")), idOf(QStringLiteral("factory")), idOf(QStringLiteral("p1"))});
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Skipping FullId(AB.line.top.lost) : not found!")), 1);
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Skipping FullId(AB.line.top.factory) : contained in factory lib")),
              1);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("factory")), 0);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().first, QStringLiteral("p1"));
    answerRest();
}

// CD would be new to the device, but with no needed preset no brand is needed either, so no map is
// written. The future still waits for the list read.
TEST_F(UserPresetXovers, AnEmptyListOnlyReadsTheCrossoverListAgain)
{
    setDeviceXovers({}, {{QStringLiteral("AB"), QStringLiteral("Brand")}});
    const QFuture<void> future = upload({}, {{QStringLiteral("CD"), QStringLiteral("Unused")}});
    EXPECT_EQ(side.newKinds(), QStringList{Xover});
    side.block(Xover, xoverListBlock({}, {}));
    EXPECT_TRUE(future.isFinished());
}

// p0 is already installed, so nothing is stored, but its brand AB has another name on the device
// and is sent. CD belongs to no needed preset and stays out of the map, whereas a library upload
// sends the caller's new brands as well.
TEST_F(UserPresetXovers, OnlyTheBrandsOfTheNeededPresetsAreSent)
{
    setDeviceXovers({{Index(0, false, 0), QStringLiteral("p0")}}, {{QStringLiteral("AB"), QStringLiteral("Old")}});
    upload({idOf(QStringLiteral("p0"))},
           {{QStringLiteral("AB"), QStringLiteral("Brand")}, {QStringLiteral("CD"), QStringLiteral("Other")}});
    EXPECT_EQ(side.newKinds(), (QStringList{ListWrite, Xover})) << "nothing missing, the brand map still compared";
    const QByteArray expected =
        hex("04 FF 00 00") + Tebik::encodeBrandMap({{QStringLiteral("AB"), QStringLiteral("Brand")}});
    EXPECT_TRUE(side.take(ListWrite).blockData.endsWith(expected));
    answerRest();
}

} // namespace
