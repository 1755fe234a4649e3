// Uploads of Designer projects, device definition data and crossover presets
// to a scripted device whose preset reads and stores use real presets and the
// real binary converter: the checks with their questions, the requests and
// entries the device receives, one failure message per upload, the future and
// the link state; the crossover uploads with duplicates, factory banks and the
// brand map; and the reset of a device to the generic type.
#include "tebil/devices/projectdeviceuploader.h"

#include "tebik/binpreset/brandmap.h"
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/preset/device/modelidententry.h"
#include "tebil/db/models/binarypresetlistsqlmodel.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp.h"
#include "tebil/devices/syncmanageramp2.h"

#include "logcapture.h"
#include "uploadfixture.h"

#include <QFutureWatcher>

#include <cstring>

using namespace SyncTest;
using namespace UploadTest;
using Tebil::ProjectDeviceUploader;
using Tebil::SyncCategory;
using ZuvTest::hex;
using ZuvTest::LogCapture;
using ZuvTest::pump;
using Icon = Tebil::UploadPrompt::Icon;

namespace {

const QString Store = QStringLiteral("store");
const QString Delete = QStringLiteral("delete");
const QString List = QStringLiteral("list");
const QString Recall = QStringLiteral("recall");
const QString DeviceDataWrite = QStringLiteral("type 2");
const QString Xover = QStringLiteral("xover");
// A list write carries the brand map block.
const QString ListWrite = QStringLiteral("reorder");

struct Stored
{
    Index index;
    QString name;
};

//! A preset list block of full records with these names.
QByteArray namedListBlock(const QList<Stored> &entries)
{
    QByteArray block = hex("10 00 FF 00");
    for (const Stored &entry : entries)
        block.append(ZuvTest::listRecord(entry.index, entry.name.toLatin1().constData()));
    return block;
}

Tebik::AbstractRequest::FailureReason reasonOf(int n)
{
    return Tebik::AbstractRequest::FailureReason(n);
}

// ------------------------------------------------------------ project uploads

class ProjectUpload : public ::testing::Test
{
protected:
    explicit ProjectUpload(int deviceType = 140)
        : device(&communicator, "127.0.0.170", deviceType)
    {
        // One component without model ident: the device identity is {4, type, [0xFFFF]}.
        device.descriptions = {QByteArray()};
        syncer = new Tebik::PresetListSyncerUserBase(&device);
        device.setPresetListSyncer(syncer);
        manager = std::make_unique<Tebil::SyncManagerAmp>(live.get(), &device, nullptr);
        parent = std::make_unique<QObject>();
        basePreset->setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/name")), QStringLiteral("Base"));
    }

    //! Gives the syncer this list, as a read from the device would.
    void setDeviceList(const QList<Stored> &entries)
    {
        syncer->retrievePresetList();
        pump();
        side.block(List, namedListBlock(entries));
        side.newKinds();
    }
    //! Factory presets F0.. at positions 0.. of bank 0.
    static QList<Stored> factory(int count, quint8 bank = 0, const QString &prefix = QStringLiteral("F"))
    {
        QList<Stored> entries;
        for (int i = 0; i < count; ++i)
            entries.append({Index(quint8(i), false, bank), prefix + QString::number(i)});
        return entries;
    }
    std::shared_ptr<Tebil::DbManager> project(const ProjectSpec &spec, int rows)
    {
        return projectWith(dir, spec, rowsOf(basePreset.get(), rows));
    }
    QFuture<void> upload(std::shared_ptr<Tebil::AbstractPresetDb> db, bool full = true)
    {
        QFuture<void> future =
            ProjectDeviceUploader::uploadProject(std::move(db), manager.get(), vendors, full, parent.get());
        pump();
        return future;
    }
    //! Answers every request but the list read and the recall with success.
    void answerSteps()
    {
        while (side.pending(Delete) > 0)
            side.ok(Delete);
        while (side.pending(Store) > 0)
            side.ok(Store);
        while (side.pending(DeviceDataWrite) > 0)
            side.ok(DeviceDataWrite);
    }
    //! Answers every list read, the deletions' own re-reads and the upload's refresh, which comes last.
    void answerLists(const QList<Stored> &entries)
    {
        while (side.pending(List) > 0)
            side.block(List, namedListBlock(entries));
    }
    QByteArray payloadOfDelete(Index index) { return device.factory()->deletePreset(index, 255).header->payload(); }
    QList<Index> deletedIndexes()
    {
        QList<Index> indexes;
        for (const Tebik::DeviceCommand &cmd : qAsConst(communicator.queued)) {
            if (ZuvTest::kindOf(cmd) != Delete)
                continue;
            for (int pos = 0; pos < 256; ++pos) {
                for (int bank = 0; bank < 2; ++bank) {
                    for (bool up : {false, true}) {
                        const Index index(quint8(pos), up, quint8(bank));
                        if (payloadOf(cmd) == payloadOfDelete(index))
                            indexes.append(index);
                    }
                }
            }
        }
        return indexes;
    }
    QStringList entriesSent() const
    {
        QStringList entries;
        for (const auto &submitted : device.submittedDeviceData)
            entries.append(QString::fromLatin1(submitted.extraBytes.toHex(' ')));
        return entries;
    }

    QTemporaryDir dir;
    PromptGuard guard;
    ScriptedPrompt &prompt = *guard.prompt;
    ZuvTest::ScriptedCommunicator communicator;
    PresetDevice device;
    ZuvTest::ScriptedAnswers side{communicator};
    Tebik::PresetListSyncerUserBase *syncer = nullptr;
    std::unique_ptr<Tebik::DPreset> live = preset(6501);
    std::unique_ptr<Tebil::SyncManagerAmp> manager;
    std::unique_ptr<QObject> parent;
    std::unique_ptr<Tebik::DPreset> basePreset = preset(6500);
    Tebil::VendorInformation vendors;
};

TEST_F(ProjectUpload, ThreePresetsReplaceTheFactoryPresetsOfEveryBankFromPositionThreeOn)
{
    setDeviceList(factory(10) + factory(5, 1, QStringLiteral("B")));
    const auto db = project(ProjectSpec{}, 3);
    LogCapture log;
    const QFuture<void> future = upload(db);

    EXPECT_TRUE(prompt.titles().isEmpty() || prompt.titles() == QStringList{QStringLiteral("Project Not Fully Compatible")})
        << prompt.titles().join(QLatin1Char('|')).toStdString();
    QList<Index> expectedDeletes;
    for (int p = 3; p < 10; ++p)
        expectedDeletes.append(Index(quint8(p), false, 0));
    for (int p = 3; p < 5; ++p)
        expectedDeletes.append(Index(quint8(p), false, 1));
    EXPECT_EQ(deletedIndexes(), expectedDeletes);
    ASSERT_EQ(device.submittedPresets.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(device.submittedPresets.at(i).index, Index(quint8(i), false, 0));
    // Identities agree: no entries. Queued in the order of the steps, the list read last.
    EXPECT_TRUE(device.submittedDeviceData.isEmpty());
    EXPECT_EQ(ZuvTest::kindOf(communicator.queued.last()), List);
    EXPECT_EQ(manager->linkState(SyncCategory::PresetList), Syncing);

    answerSteps();
    answerLists(factory(3));
    const Tebik::DeviceCommand recall = side.take(Recall);
    EXPECT_EQ(recalledIndex(recall), Index(0, false, 0));
    EXPECT_FALSE(future.isFinished());
    communicator.answer(recall);
    pump();

    EXPECT_TRUE(future.isFinished());
    EXPECT_FALSE(future.isCanceled());
    EXPECT_EQ(manager->linkState(SyncCategory::PresetList), InSync);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("ProjectDeviceUploader finished successfully!")));
}

TEST_F(ProjectUpload, AProjectWithoutPresetsDeletesEveryFactoryPresetAndSubmitsNothing)
{
    setDeviceList(factory(3) + QList<Stored>{{Index(0, true, 0), QStringLiteral("Mine")}});
    const auto db = project(ProjectSpec{}, 0);
    upload(db);
    // Three factory presets go, so the user preset must go too.
    ASSERT_EQ(prompt.titles().value(0), QStringLiteral("Uploading Designer Project Requires Deleting User Presets"));
    EXPECT_EQ(deletedIndexes(), (QList<Index>{Index(0, true, 0), Index(0, false, 0), Index(1, false, 0),
                                              Index(2, false, 0)}));
    EXPECT_TRUE(device.submittedPresets.isEmpty());
}

TEST_F(ProjectUpload, FailuresOfSeveralRequestsShowOnlyTheFirstAndTheUploadStillEnds)
{
    setDeviceList(factory(5));
    const auto db = project(ProjectSpec{}, 2);
    prompt.messages.clear();
    LogCapture log;
    const QFuture<void> future = upload(db);
    prompt.messages.clear(); // an input question, if the defaults ask one

    communicator.answerError(side.take(Store), 3);
    pump();
    communicator.answerError(side.take(Delete), 2);
    pump();
    answerSteps();
    answerLists(factory(2));
    side.ok(Recall);

    ASSERT_EQ(prompt.messages.size(), 1);
    const auto &message = prompt.messages.first();
    EXPECT_EQ(message.icon, Icon::Critical);
    EXPECT_EQ(message.title, QStringLiteral("Failed Uploading Project"));
    EXPECT_EQ(message.text, QStringLiteral("Uploading the preset \"F0\" to \"Rack 1\" failed: The request was rejected by "
                                           "device (Code 3)."));
    EXPECT_FALSE(message.richText) << "names go out as plain text";
    EXPECT_EQ(prompt.parents.first(), parent.get());
    EXPECT_EQ(log.count(QtWarningMsg, message.text), 1);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("ProjectDeviceUploader finished successfully!")));
    EXPECT_TRUE(future.isFinished());
}

TEST_F(ProjectUpload, MessagesNameThePhaseAndTheReason)
{
    const struct
    {
        int phase;
        int reason;
        const char *title;
        const char *text;
    } rows[] = {
        {0, 2, "Failed Uploading Project",
         "Failed to check device state before upload on Rack 1: No answer was received from the device."},
        {1, 0, "Failed Uploading Project", "Deleting old presets on \"Rack 1\" failed: The request was aborted."},
        {2, 3, "Failed Uploading Project", "Uploading the preset \"P\" to \"Rack 1\" failed: Application Error."},
        {3, 2, "Failed Uploading Project",
         "Presets were uploaded, but updating model identification on \"Rack 1\" failed: No answer was received "
         "from the device."},
        {4, 0, "Error After Uploading Project",
         "Refreshing preset list failed after uploading the project to \"Rack 1\": The request was aborted."},
        {5, 3, "Error After Uploading Project",
         "After uploading the project to \"Rack 1\", I could not recall the first preset: Application Error."},
        {9, 7, "Failed Uploading Project", "Failed to check device state before upload on Rack 1: "},
        {0, 1, "Failed Uploading Project",
         "Failed to check device state before upload on Rack 1: The request was rejected by device."},
    };
    for (const auto &row : rows) {
        prompt.messages.clear();
        auto *uploader = new ProjectDeviceUploader(nullptr, manager.get(), nullptr);
        uploader->reportFailure(row.phase, QStringLiteral("P"), nullptr, reasonOf(row.reason));
        uploader->finish();
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages.first().title, QString::fromUtf8(row.title)) << row.phase;
        EXPECT_EQ(prompt.messages.first().text, QString::fromUtf8(row.text)) << row.phase;
        EXPECT_EQ(prompt.parents.last(), nullptr);
    }
    pump();
}

TEST_F(ProjectUpload, DeletingTheParentCancelsTheFutureAndSilencesTheHandlers)
{
    setDeviceList(factory(2));
    const auto db = project(ProjectSpec{}, 2);
    const QFuture<void> future = upload(db);
    prompt.messages.clear();
    ASSERT_FALSE(future.isFinished());

    parent.reset();
    EXPECT_TRUE(future.isFinished());
    EXPECT_TRUE(future.isCanceled());

    communicator.answerError(side.take(Store), 3);
    side.timeout(List);
    pump();
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(manager->linkState(SyncCategory::PresetList), OutOfSync) << "the check sees the uploader gone";
}

TEST_F(ProjectUpload, ADeclinedCheckFinishesAtOnceWithoutARequest)
{
    setDeviceList(factory(4) + QList<Stored>{{Index(0, true, 0), QStringLiteral("Mine")}});
    const auto db = project(ProjectSpec{}, 2);
    const int before = communicator.queued.size();
    prompt.answers = {false};
    const QFuture<void> future =
        ProjectDeviceUploader::uploadProject(db, manager.get(), vendors, true, parent.get());

    EXPECT_TRUE(future.isFinished());
    EXPECT_FALSE(future.isCanceled());
    pump();
    EXPECT_EQ(communicator.queued.size(), before);
    ASSERT_EQ(prompt.messages.size(), 1);
    const auto &question = prompt.messages.first();
    EXPECT_EQ(question.icon, Icon::Warning);
    EXPECT_EQ(question.text, QStringLiteral("<p>The attempted project update removes the following factory presets: "
                                            "</p><p>F2, F3</p><p>To go on, all user presets will have to be deleted."));
    EXPECT_EQ(question.acceptText, QStringLiteral("Delete All User Preset and Update"));
    EXPECT_TRUE(question.cancelIsDefault);
    EXPECT_EQ(manager->linkState(SyncCategory::PresetList), InSync);
}

TEST_F(ProjectUpload, AcceptedDeletionStillLetsTheLaterChecksStopTheUpload)
{
    setDeviceList(factory(4) + QList<Stored>{{Index(0, true, 0), QStringLiteral("Mine")}});
    ProjectSpec spec;
    spec.requiredHwFeatures = 0x100;
    const auto db = project(spec, 2);
    const int before = communicator.queued.size();
    const QFuture<void> future = upload(db);

    EXPECT_EQ(prompt.titles(), (QStringList{QStringLiteral("Uploading Designer Project Requires Deleting User Presets"),
                                            QStringLiteral("Project incompatible with \"Rack 1\"")}));
    EXPECT_TRUE(future.isFinished());
    EXPECT_EQ(communicator.queued.size(), before) << "no user preset is deleted for an upload that does not happen";
}

TEST_F(ProjectUpload, UserPresetsWithMatchingFactoryPresetsAskNothing)
{
    setDeviceList(factory(2) + QList<Stored>{{Index(0, true, 0), QStringLiteral("Mine")}});
    const auto db = project(ProjectSpec{}, 2);
    auto *uploader = new ProjectDeviceUploader(db, manager.get(), parent.get());
    const bool go = uploader->checkProjectUpload(std::make_shared<bool>(false));
    uploader->finish();
    pump();
    EXPECT_TRUE(go);
    EXPECT_FALSE(prompt.titles().contains(QStringLiteral("Uploading Designer Project Requires Deleting User Presets")));
    EXPECT_TRUE(deletedIndexes().isEmpty());
}

TEST_F(ProjectUpload, RemovedFactoryPresetsAreComparedByListPosition)
{
    const auto db = project(ProjectSpec{}, 3); // F0 F1 F2
    const Tebil::PresetListSqlModel *model = db->presetModel();
    const auto entries = [](const QList<Stored> &list) {
        QList<Tebik::PresetInfoList::Entry> result;
        for (const Stored &s : list) {
            Tebik::PresetInfoList::Entry e;
            e.index = s.index;
            e.name = s.name;
            result.append(e);
        }
        return result;
    };
    const struct
    {
        QList<Stored> list;
        QStringList removed;
    } rows[] = {
        {factory(3), {}},
        {factory(5), {QStringLiteral("F3"), QStringLiteral("F4")}},
        // A user preset counts for the position: F1 now sits at list position 2.
        {{{Index(0, false, 0), QStringLiteral("F0")}, {Index(0, true, 0), QStringLiteral("U")},
          {Index(1, false, 0), QStringLiteral("F1")}},
         {QStringLiteral("F1")}},
        {{{Index(0, false, 0), QStringLiteral("X")}}, {QStringLiteral("X")}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ProjectDeviceUploader::removedFactoryPresetNames(entries(row.list), model), row.removed);
}

TEST_F(ProjectUpload, IdenticalIdentitiesAndNoInputProblemGoWithoutADialog)
{
    setDeviceList(factory(2));
    const auto db = project(ProjectSpec{}, 2);
    auto *uploader = new ProjectDeviceUploader(db, manager.get(), parent.get());
    const bool go = uploader->checkProjectUpload(std::make_shared<bool>(false));
    uploader->finish();
    pump();
    EXPECT_TRUE(go);
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.titles().join(QLatin1Char('|')).toStdString();
}

class ProjectUploadType65 : public ProjectUpload
{
protected:
    ProjectUploadType65() : ProjectUpload(65) {}
};

TEST_F(ProjectUpload, MissingDspV4OnAnAmplifierModelType)
{
    ProjectSpec spec;
    spec.requiredHwFeatures = 0x100;
    const auto db = project(spec, 1);
    const QFuture<void> future = upload(db);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.first().icon, Icon::Critical);
    EXPECT_EQ(prompt.messages.first().title, QStringLiteral("Project incompatible with \"Rack 1\""));
    EXPECT_EQ(prompt.messages.first().text, QStringLiteral("Designer Project requires DSP v4"));
    EXPECT_EQ(prompt.messages.first().button, Tebil::UploadPrompt::Button::Close);
    EXPECT_TRUE(future.isFinished());
}

TEST_F(ProjectUploadType65, MissingFeaturesOnAnotherTypeShowTheMask)
{
    ProjectSpec spec;
    spec.deviceType = 65;
    spec.requiredHwFeatures = 0x100;
    const auto db = project(spec, 1);
    upload(db);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.first().text,
              QStringLiteral("Device lacks required hardware features. (00000000000000000000000100000000)"));
}

TEST_F(ProjectUpload, AGenericProjectAsksOnlyTheGenericTypeQuestion)
{
    ProjectSpec spec;
    spec.deviceType = 135;
    spec.modelId = 12;
    const auto db = project(spec, 1);
    auto *uploader = new ProjectDeviceUploader(db, manager.get(), parent.get());
    const bool go = uploader->checkProjectUpload(std::make_shared<bool>(false));
    uploader->finish();
    pump();
    EXPECT_TRUE(go);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages.first().title.startsWith(QStringLiteral("Uploading \"")));
    EXPECT_TRUE(prompt.messages.first().title.endsWith(QStringLiteral("\" Project to Different Device Type")));
    EXPECT_TRUE(prompt.messages.first().text.contains(QStringLiteral("shipped via DDD.")));
    EXPECT_EQ(prompt.messages.first().acceptText, QStringLiteral("Update Presets Only"));
}

TEST_F(ProjectUpload, AProjectWithoutVendorAsksForPresetsOnlyAndSendsNoIdentity)
{
    setDeviceList(factory(1));
    ProjectSpec spec;
    spec.vendorId = 255;
    spec.deviceType = 150;
    spec.modelId = 3;
    spec.modelName = QStringLiteral("Other");
    const auto db = project(spec, 1);
    upload(db);
    EXPECT_EQ(prompt.titles().value(0), QStringLiteral("Project Vendor Id NOT_SET"));
    EXPECT_TRUE(device.submittedDeviceData.isEmpty());
}

TEST_F(ProjectUpload, ModelIdQuestionTexts)
{
    const struct
    {
        int deviceType;
        QByteArray description;
        ProjectSpec spec;
        const char *starts;
        bool warning;
        Icon icon;
    } rows[] = {
        // A generic device without model id: "currently configured as".
        {135, QByteArray(), {4, 140, 7, QStringLiteral("Seven")}, "The device is currently configured as <strong>", false,
         Icon::Information},
        // A device with a model id: the comparison, with a warning icon.
        {140, Tebik::ModelIdentEntry::forUpload(QStringLiteral("Old <b>"), 5).toByteArray(),
         {4, 140, 7, QStringLiteral("Seven")}, "\n\t\t\t<p>The model information in the developer project differs",
         false, Icon::Warning},
        // A model id without a name: the WARNING paragraph.
        {140, QByteArray(), {4, 140, 7, QString()}, "\n\t\t\t<p>The model information", true, Icon::Warning},
        {140, QByteArray(), {4, 141, 65535, QString()}, "\n\t\t\t<p>The model information", false, Icon::Information},
    };
    for (const auto &row : rows) {
        prompt.messages.clear();
        Tebik::DeviceData::Block &b = *device.data.rawBlock();
        b[0] = quint8(row.deviceType);
        device.descriptions = {row.description};
        {
            const auto db = project(row.spec, 1);
            auto *uploader = new ProjectDeviceUploader(db, manager.get(), parent.get());
            uploader->confirmModelIdChange();
            uploader->finish();
            pump();
        }
        ASSERT_EQ(prompt.messages.size(), 1);
        const auto &question = prompt.messages.first();
        EXPECT_EQ(question.title, QStringLiteral("Model ID Change"));
        EXPECT_TRUE(question.text.startsWith(QString::fromUtf8(row.starts))) << question.text.toStdString();
        EXPECT_EQ(question.text.contains(QStringLiteral("<p><b>WARNING</b>: The project attempts to set a Model ID "
                                                        "without a Model Name.")),
                  row.warning);
        EXPECT_EQ(question.icon, row.icon) << question.text.toStdString();
        EXPECT_FALSE(question.text.contains(QStringLiteral("Old <b>"))) << "names are escaped";
    }
}

TEST(FirmwareTooOldForProject, DependsOnTypeModeAndVersion)
{
    QTemporaryDir dir;
    PromptGuard guard;
    const std::unique_ptr<Tebik::DPreset> p = preset(6500);
    const struct
    {
        int type;
        quint32 firmware;
        bool fullUserSelection;
        bool tooOld;
    } rows[] = {
        {140, 0x01010000, true, true},   {140, 0x01020000, true, false}, {140, 0x01000004, false, true},
        {140, 0x01000005, false, false}, {154, 0x01000000, false, false}, {154, 0x01010000, true, true},
        {176, 0x00000001, true, false},  {65, 0x01000004, false, true},
    };
    for (const auto &row : rows) {
        ProjectSpec spec;
        spec.fullUserSelection = row.fullUserSelection;
        const auto db = projectWith(dir, spec, {});
        Tebik::DeviceData data;
        Tebik::DeviceData::Block &b = *data.rawBlock();
        b[0] = quint8(row.type);
        qToLittleEndian<quint32>(row.firmware, b.data() + 4);
        EXPECT_EQ(Tebil::isFirmwareTooOldForProject(data, db->projectSettings()), row.tooOld)
            << row.type << " " << std::hex << row.firmware;
    }
}

TEST_F(ProjectUpload, IdentityEntriesGoOutByteForByte)
{
    setDeviceList(factory(1));
    Tebik::DeviceData::Block &b = *device.data.rawBlock();
    qToLittleEndian<quint32>(0xA1B2C3D4, b.data() + 22); // hardware flags
    qToLittleEndian<quint16>(0x1234, b.data() + 8);      // serial
    ProjectSpec spec;
    spec.vendorId = 9;
    spec.deviceType = 0x96;
    spec.modelId = 0x0102;
    spec.modelName = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    spec.fullUserSelection = true;
    const auto db = project(spec, 1);
    upload(db);

    ASSERT_EQ(device.submittedDeviceData.size(), 3) << prompt.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(device.submittedDeviceData.at(0).extraBytes,
              hex("02 12 D4 C3 B2 A1 96 00 34 12 09 00 00 00 00 00 00 00"));
    QByteArray model = hex("04 32") + QByteArray("ABCDEFGHIJKLMNOPQRSTUVWX") + hex("02 01") + QByteArray(22, '\0');
    EXPECT_EQ(device.submittedDeviceData.at(1).extraBytes, model);
    EXPECT_EQ(device.submittedDeviceData.at(2).extraBytes, hex("0C 06 01 00 00 00"));
    for (const auto &submitted : device.submittedDeviceData) {
        EXPECT_TRUE(submitted.bytesOnly);
        EXPECT_EQ(submitted.flags, 255);
    }
}

TEST_F(ProjectUpload, IdentityEntriesAreSentOnlyWhereTheyChangeSomething)
{
    const struct
    {
        ProjectSpec spec;
        int deviceType;
        bool deviceFullSelection;
        QList<int> tags;
        const char *log;
    } rows[] = {
        {{4, 135, 7, QStringLiteral("M")}, 140, false, {4}, "Setting vendorExtension skipped: old HmxGeneric hack"},
        {{4, 140, 65535, QString(), 0, true}, 140, false, {12}, "Upload modelIdent skipped: not necessary"},
        {{4, 140, 65535, QString(), 0, true}, 140, true, {},
         "User Select Mode: nothing to do. project= true , device= true"},
        // Not an amplifier module: no user selection mode entry whatever the project says.
        {{4, 176, 65535, QString(), 0, true}, 176, false, {},
         "User Select Mode: nothing to do. project= true , device= false"},
        {{4, 150, 65535, QString()}, 140, false, {2}, "Setting vendorExtension skipped"},
    };
    setDeviceList(factory(1));
    for (const auto &row : rows) {
        device.submittedDeviceData.clear();
        Tebik::DeviceData::Block &b = *device.data.rawBlock();
        b[0] = quint8(row.deviceType);
        device.data.setOptionFlag(0, row.deviceFullSelection);
        LogCapture log;
        {
            const auto db = project(row.spec, 1);
            upload(db);
            answerSteps();
            answerLists(factory(1));
            side.ok(Recall);
        }
        QList<int> tags;
        for (const auto &submitted : device.submittedDeviceData)
            tags.append(quint8(submitted.extraBytes.at(0)));
        EXPECT_EQ(tags, row.tags) << row.log;
        EXPECT_EQ(log.contains(QtDebugMsg, QString::fromUtf8(row.log)), row.tags != QList<int>{2}) << row.log;
    }
}

TEST_F(ProjectUpload, DeviceDefinitionDataAsksBeforeDeletingUserPresets)
{
    setDeviceList(factory(3) + QList<Stored>{{Index(0, true, 0), QStringLiteral("Mine")}});
    const auto db = dddWith(dir, ProjectSpec{}, rowsOf(basePreset.get(), 1), false);
    prompt.answers = {false};
    const QFuture<void> future = upload(db, false);
    EXPECT_TRUE(future.isFinished());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.first().title, QStringLiteral("Update Breaks User Preset Compatibility"));
    EXPECT_EQ(prompt.messages.first().text,
              QStringLiteral("<p>The DDD you are about to install is not compatible with the User Presets on Rack 1.</p>"
                             "<b>In order to install it, we'd need to delete all User Presets...</b>"));
    EXPECT_EQ(prompt.messages.first().acceptText, QStringLiteral("Delete All User Presets and Update"));
    EXPECT_TRUE(deletedIndexes().isEmpty());
}

TEST_F(ProjectUpload, AFailedIdentityEntryIsReportedOnceAndTheChainGoesOn)
{
    setDeviceList(factory(1));
    ProjectSpec spec;
    spec.vendorId = 9;
    spec.modelName = QStringLiteral("M");
    spec.modelId = 2;
    const auto db = project(spec, 1);
    prompt.answers = {true, true, true};
    LogCapture log;
    const QFuture<void> future = upload(db);
    prompt.messages.clear();
    communicator.answerError(side.take(DeviceDataWrite), 1);
    communicator.answerError(side.take(DeviceDataWrite), 1);
    pump();
    answerSteps();
    answerLists(factory(1));
    side.ok(Recall);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.first().text,
              QStringLiteral("Presets were uploaded, but updating model identification on \"Rack 1\" failed: The "
                             "request was rejected by device (Code 1)."));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Failed setting vendorExtension, reason: 1 BAD_REQUEST")));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Failed setting vendor block, reason: 1 BAD_REQUEST")));
    EXPECT_TRUE(future.isFinished());
}

TEST_F(ProjectUpload, AFailedRecallEndsTheUploadWithItsMessage)
{
    setDeviceList(factory(1));
    const auto db = project(ProjectSpec{}, 1);
    const QFuture<void> future = upload(db);
    prompt.messages.clear();
    answerSteps();
    answerLists(factory(1));
    side.timeout(Recall);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.first().title, QStringLiteral("Error After Uploading Project"));
    EXPECT_TRUE(future.isFinished());
    EXPECT_FALSE(future.isCanceled());
}

TEST_F(ProjectUpload, MoreThan255PresetsAreRefusedBeforeAnythingIsSent)
{
    setDeviceList(factory(1));
    const auto db = project(ProjectSpec{}, 256);
    const int before = communicator.queued.size();
    const QFuture<void> future = upload(db);
    EXPECT_TRUE(future.isFinished());
    EXPECT_EQ(communicator.queued.size(), before);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.first().text,
              QStringLiteral("The project holds 256 presets, but \"Rack 1\" can store at most 255."));
}

TEST_F(ProjectUpload, DeviceDefinitionDataSubmitsItsImagesAfterTheIdentityQuestion)
{
    setDeviceList(factory(3));
    ProjectSpec spec;
    spec.modelId = 7;
    spec.modelName = QStringLiteral("Seven");
    const auto db = dddWith(dir, spec, rowsOf(basePreset.get(), 2), true);
    ASSERT_TRUE(db && db->hasBinaryPresets());
    vendors.names.insert(4, QStringLiteral("Vendor <4>"));
    const QFuture<void> future = upload(db, false);

    ASSERT_EQ(prompt.titles(), QStringList{QStringLiteral("Assigning Model Identity")});
    EXPECT_TRUE(prompt.messages.first().text.contains(QStringLiteral("<li>Seven (Vendor &lt;4&gt;)</li>")));
    EXPECT_EQ(prompt.messages.first().acceptText, QStringLiteral("Do it!"));
    ASSERT_EQ(device.submittedPresets.size(), 2);
    EXPECT_EQ(device.submittedPresets.at(0).images.size(), 1);
    EXPECT_EQ(device.submittedPresets.at(0).images.first(), db->binaryPresetModel()->dataAt(0));
    EXPECT_EQ(device.submittedPresets.at(1).index, Index(1, false, 0));
    EXPECT_EQ(deletedIndexes(), QList<Index>{Index(2, false, 0)});
    EXPECT_FALSE(future.isFinished());
}

TEST_F(ProjectUpload, ResettingToGenericStopsAfterATimedOutModelReset)
{
    const struct
    {
        bool firstTimesOut;
        int expectedWrites;
    } rows[] = {{true, 1}, {false, 2}};
    for (const auto &row : rows) {
        device.submittedDeviceData.clear();
        prompt.messages.clear();
        Tebik::DeviceData::Block &b = *device.data.rawBlock();
        qToLittleEndian<quint32>(0x11223344, b.data() + 22);
        Tebil::resetDeviceToGeneric(&device, parent.get());
        pump();
        ASSERT_EQ(device.submittedDeviceData.size(), 1);
        EXPECT_EQ(device.submittedDeviceData.first().extraBytes,
                  hex("04 32") + QByteArray(24, '\0') + hex("FF FF") + QByteArray(22, '\0'));
        if (row.firstTimesOut)
            side.timeout(DeviceDataWrite);
        else
            side.ok(DeviceDataWrite);
        pump();
        ASSERT_EQ(device.submittedDeviceData.size(), row.expectedWrites);
        if (row.firstTimesOut) {
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages.first().title, QStringLiteral("Timeout Resetting Device To Generic"));
            EXPECT_EQ(prompt.messages.first().text,
                      QStringLiteral("We couldn't get an answer from \"Rack 1\" to our request to reset the model "
                                     "information. Device type was left unchanged."));
        } else {
            EXPECT_EQ(device.submittedDeviceData.last().extraBytes,
                      hex("02 12 44 33 22 11 87 00 00 00 04 00 00 00 00 00 00 00"));
            communicator.answerError(side.take(DeviceDataWrite), 3);
            pump();
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_EQ(prompt.messages.first().text,
                      QStringLiteral("\"Rack 1\" rejected our request to reset the device type. (BUSY) "));
        }
    }
}

} // namespace
