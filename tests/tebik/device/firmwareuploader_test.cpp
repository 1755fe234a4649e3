// Firmware files told apart by their first bytes, and the firmware update of
// a scripted protocol-2 device: preset backup, bootloader checks, image
// transfer, trigger, restart wait and restore.
#include "tebik/device/firmware/firmwareuploader.h"
#include "tebik/device/firmware/firmwareuploadstrategy.h"
#include "tebik/device/firmware/presetbackup.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/firmwarerepositoryuniversal.h"
#include "tebik/preset/tree/dpreset.h"

#include "firmwareimages.h"
#include "logcapture.h"
#include "syncerdevice.h"
#include "waituntil.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <cstring>

using Tebik::FirmwareUploader;
using Tebik::PresetInfoList;
using ZuvTest::hex;
using ZuvTest::LogCapture;
using ZuvTest::pump;
using ZuvTest::waitUntil;

namespace {

using Index = PresetInfoList::Index;
using Status = FirmwareUploader::Status;

QByteArray rawImage(int size, bool sameWords)
{
    QByteArray bytes(size, '\x11');
    bytes.replace(32, 4, hex("EF BE AD DE"));
    if (size >= 136 && !sameWords)
        bytes[133] = '\x22';
    return bytes;
}

// --- identification

struct KindCase {
    const char *name;
    QByteArray content;
    int kind;
    int platform;
};

class FirmwareFileKinds : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(FirmwareFileKinds, KindAndPlatformComeFromTheFirstBytes)
{
    const KindCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = ZuvTest::writeFile(dir, QStringLiteral("fw.bin"), c.content);
    FirmwareUploader uploader(QString(), nullptr);
    uploader.setFile(path);
    EXPECT_EQ(uploader.fileKind(), c.kind);
    EXPECT_EQ(uploader.platform(), c.platform);
    EXPECT_EQ(uploader.fileName(), QStringLiteral("fw.bin"));
    EXPECT_EQ(FirmwareUploader::fileKindOf(path), c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FirmwareFileKinds,
    ::testing::Values(KindCase{"TooSmall", QByteArray(")JHW)FW"), 3, 6},
                      KindCase{"TaggedUpdate", QByteArray(")JHW)FWUimage"), 1, 4},
                      KindCase{"TaggedEncipheredUnknownPlatform", QByteArray(")ABC)FWEimage"), 0, 6},
                      KindCase{"FirstPlatform", QByteArray(")YUX)FWU"), 1, 0},
                      KindCase{"RawBehindAPlatformTag", QByteArray(")YUXnone") + rawImage(200, false).mid(8), 2, 1},
                      KindCase{"Raw40BytesBothRangesBeyondTheEnd", rawImage(40, true), 2, 0},
                      KindCase{"Raw130BytesOneRangeCut", rawImage(130, true), 2, 1},
                      KindCase{"Raw200SameWords", rawImage(200, true), 2, 0},
                      KindCase{"NoMarker", QByteArray(64, 'x'), 3, 6}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FirmwareFile, IdentificationLogsWhatItCannotTell)
{
    QTemporaryDir dir;
    FirmwareUploader uploader(QString(), nullptr);
    LogCapture log;
    uploader.setFile(ZuvTest::writeFile(dir, QStringLiteral("small.bin"), "1234567"));
    EXPECT_EQ(log.count(QtCriticalMsg, QStringLiteral("Firmware file way too small: 7")), 1);
    uploader.setFile(dir.filePath(QStringLiteral("missing.bin")));
    EXPECT_EQ(log.count(QtCriticalMsg, QStringLiteral("could not be opened.")), 1);
    EXPECT_EQ(uploader.fileKind(), FirmwareUploader::Unidentified);
    uploader.setFile(ZuvTest::writeFile(dir, QStringLiteral("x.bin"), QByteArray(20, 'x')));
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("No magic header found, file remains unidentified.")), 1);
}

TEST(FirmwareFile, CopyWithoutHeaderWritesOnlyAWholeRest)
{
    QTemporaryDir dir;
    const QString to = dir.filePath(QStringLiteral("out.bin"));
    EXPECT_FALSE(FirmwareUploader::copyWithoutHeader(ZuvTest::writeFile(dir, QStringLiteral("8.bin"), ")JHW)FWU"), to));
    EXPECT_FALSE(QFile::exists(to));
    EXPECT_FALSE(FirmwareUploader::copyWithoutHeader(dir.filePath(QStringLiteral("missing")), to));
    EXPECT_FALSE(QFile::exists(to));
    // A destination that cannot be written.
    const QString source = ZuvTest::writeFile(dir, QStringLiteral("fw.bin"), ")JHW)FWUimage bytes");
    EXPECT_FALSE(FirmwareUploader::copyWithoutHeader(source, dir.filePath(QStringLiteral("no/such/dir/out.bin"))));

    ZuvTest::writeFile(dir, QStringLiteral("out.bin"), QByteArray(100, 'o')); // truncated, not appended to
    ASSERT_TRUE(FirmwareUploader::copyWithoutHeader(source, to));
    QFile out(to);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("image bytes"));
}

// --- the update of a scripted protocol-2 device

constexpr quint32 v(int a, int b, int c, int d)
{
    return quint32(a) << 24 | quint32(b) << 16 | quint32(c) << 8 | quint32(d);
}

QByteArray versionPayload(quint32 current, quint32 required)
{
    QByteArray p(14, '\0');
    qToLittleEndian<quint32>(current, p.data() + 6);
    qToLittleEndian<quint32>(required, p.data() + 10);
    return p;
}

QString firstArg(const QList<QVariant> &args)
{
    return args.value(0).toString();
}

class FirmwareUpdate : public ::testing::Test
{
public:
    static constexpr int AmpType = 176; // takes bootloaders of type 273

    explicit FirmwareUpdate(const QString &deviceIp = QStringLiteral("127.0.0.131"))
        : device(&communicator, Tebik::ConnectionInfo(QHostAddress(deviceIp)), 2)
    {
        device.uid = ZuvTest::ScriptedCommunicator::kUid;
        Tebik::DeviceData::Block &block = device.data[0];
        block[0] = AmpType;
        block[4] = 7; // firmware 0.0.2.7
        block[5] = 2;
        const char name[] = "Amp <Stage & Left>";
        std::memcpy(block.data() + 33, name, sizeof name);

        // The repository's key comes from a setting: bootloader images here are made with our own.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QSettings().setValue(Tebil::FirmwareRepositoryUniversal::bootloaderKeySettingsKey,
                             QString::fromLatin1(ownKey.toBase64()));
        QDir(dir.path()).mkdir(QStringLiteral("repo"));
        bootloader = writeRepoFile(QStringLiteral("amp-bl-273-v0.3.0.0.sfwu"),
                                   ZuvTest::encipheredImage("bootloader 0.3", ownKey));
        downgradeBootloader = writeRepoFile(QStringLiteral("amp-bl-273-v0.0.0.0.sfwu"),
                                            ZuvTest::encipheredImage("bootloader for protocol 1", ownKey));
        repository = std::make_unique<Tebil::FirmwareRepositoryUniversal>(dir.filePath(QStringLiteral("repo")),
                                                                         dir.filePath(QStringLiteral("libs")));
        uploader = std::make_unique<FirmwareUploader>(QStringLiteral("fwtest"), repository.get());
        uploader->setTftpPort(0);
        finished = std::make_unique<QSignalSpy>(uploader.get(), &FirmwareUploader::finished);
        texts = std::make_unique<QSignalSpy>(uploader.get(), &FirmwareUploader::logOutputAvailable);
        progress = std::make_unique<QSignalSpy>(uploader.get(), &FirmwareUploader::transferProgressed);
    }
    ~FirmwareUpdate() override
    {
        QSettings().remove(Tebil::FirmwareRepositoryUniversal::bootloaderKeySettingsKey);
        QSettings::setDefaultFormat(QSettings::NativeFormat);
    }

    QString writeRepoFile(const QString &name, const QByteArray &content)
    {
        return ZuvTest::writeFile(dir, QStringLiteral("repo/") + name, content);
    }
    void useFile(const QByteArray &content)
    {
        uploader->setFile(ZuvTest::writeFile(dir, QStringLiteral("update.sfwu"), content));
    }

    //! Answers the version reads of both components.
    void answerVersions(quint32 current0, quint32 required0, quint32 current1, quint32 required1)
    {
        side.payload(QStringLiteral("type 2"), versionPayload(current0, required0));
        side.payload(QStringLiteral("type 2"), versionPayload(current1, required1));
    }
    //! The image to both components, each transfer reported half done first.
    void answerImage()
    {
        for (int c = 0; c < 2; ++c) {
            const Tebik::DeviceCommand cmd = side.take(QStringLiteral("type 11"));
            communicator.reportProgress(cmd, 0.5);
            communicator.answer(cmd);
            pump();
        }
    }
    void setOnline(bool online, int component = -1)
    {
        if (component < 0)
            device.online.fill(online);
        else
            device.online.setBit(component, online);
        Q_EMIT device.onlineStateChanged(&device);
        Q_EMIT device.deviceDataChanged(&device);
        pump();
    }
    //! Offline after the trigger and back, with the bootloaders the firmware needs.
    void restartAndComeBack()
    {
        setOnline(false);
        setOnline(true);
        answerVersions(v(0, 3, 0, 0), v(0, 3, 0, 0), v(0, 3, 0, 0), v(0, 3, 0, 0));
    }
    //! Up to the restart wait with nothing to change in the bootloaders.
    void runToRestartWait()
    {
        pump();
        answerVersions(v(0, 3, 0, 0), v(0, 3, 0, 0), v(0, 3, 0, 0), v(0, 3, 0, 0));
        answerImage();
        side.ok(QStringLiteral("type 12"));
    }
    QStringList allTexts() const
    {
        QStringList all;
        for (const QList<QVariant> &args : *texts)
            all.append(firstArg(args));
        return all;
    }
    Status endStatus() const { return finished->value(0).value(0).value<Status>(); }

    const QByteArray ownKey = QByteArray(32, '\x3c');
    QTemporaryDir dir;
    QString bootloader;
    QString downgradeBootloader;
    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::SyncerDevice device;
    ZuvTest::ScriptedAnswers side{communicator};
    std::unique_ptr<Tebil::FirmwareRepositoryUniversal> repository;
    std::unique_ptr<FirmwareUploader> uploader;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<QSignalSpy> texts;
    std::unique_ptr<QSignalSpy> progress;
};

TEST_F(FirmwareUpdate, ABootloaderGoesOnlyToTheComponentThatNeedsItBeforeTheImage)
{
    const QByteArray file = ")HMX)FWU" + QByteArray(1500, '\x42');
    useFile(file);
    uploader->setTimeout(100);
    uploader->start(&device, nullptr, true);
    pump();
    EXPECT_EQ(side.newKinds(), (QStringList{QStringLiteral("type 2"), QStringLiteral("type 2")}));
    answerVersions(v(0, 3, 0, 0), v(0, 3, 0, 0), v(0, 2, 0, 0), v(0, 3, 0, 0));

    ASSERT_EQ(side.newKinds(), QStringList{QStringLiteral("type 11")});
    const Tebik::DeviceCommand blCmd = side.take(QStringLiteral("type 11"));
    const Tebik::BasicHeader *bl = ZuvTest::headOf(blCmd);
    EXPECT_EQ(bl->component(), 1);
    EXPECT_EQ(bl->payload().mid(4), hex("01 00 00 00"));
    EXPECT_TRUE(allTexts().contains(QStringLiteral("Updating the bootloader...")));
    communicator.answer(blCmd);
    pump();

    // The image, tags included, to every component.
    const QStringList kinds = side.newKinds();
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("type 11"), QStringLiteral("type 11")}));
    EXPECT_EQ(ZuvTest::headOf(communicator.queued.at(communicator.queued.size() - 2))->payload().mid(4),
              hex("00 00 00 00"));
    EXPECT_EQ(allTexts().last(),
              QStringLiteral("\"Amp &lt;Stage &amp; Left&gt;\" is preparing for firmware update. This may take a minute..."));
    answerImage();
    EXPECT_EQ(allTexts().last(), QStringLiteral("Upload complete. Triggering update..."));
    // Half of each component's transfer: 0.25 and 0.75 of the transfer, which takes 0.9 of the range.
    EXPECT_NEAR(progress->at(progress->size() - 1).at(0).toDouble(), 0.9 * 0.75, 1e-9);
    EXPECT_NEAR(progress->at(progress->size() - 2).at(0).toDouble(), 0.9 * 0.25, 1e-9);

    const Tebik::DeviceCommand trigger = side.take(QStringLiteral("type 12"));
    EXPECT_EQ(ZuvTest::headOf(trigger)->component(), 255);
    communicator.answer(trigger);
    pump();
    EXPECT_EQ(allTexts().last(), QStringLiteral("Amp &lt;Stage &amp; Left&gt; is initiating the update..."));
    setOnline(false);
    EXPECT_EQ(allTexts().last(),
              QStringLiteral("Amp &lt;Stage &amp; Left&gt; is updating itself, waiting for it to come back online..."));
    setOnline(true);
    answerVersions(v(0, 3, 0, 0), v(0, 3, 0, 0), v(0, 3, 0, 0), v(0, 3, 0, 0));

    ASSERT_EQ(finished->count(), 1);
    EXPECT_EQ(endStatus(), FirmwareUploader::Done);
    EXPECT_EQ(allTexts().last(), QStringLiteral("Amp &lt;Stage &amp; Left&gt; is now up and running with the new firmware."));
    // The restart wait ended with the device's return: no timer is left to run out and end it again.
    ASSERT_TRUE(uploader->strategy());
    const QList<QTimer *> timers = uploader->findChildren<QTimer *>() + uploader->strategy()->findChildren<QTimer *>();
    ASSERT_FALSE(timers.isEmpty());
    for (const QTimer *timer : timers)
        EXPECT_FALSE(timer->isActive()) << timer->interval();
    EXPECT_EQ(finished->count(), 1);
}

TEST_F(FirmwareUpdate, EncipheredFilesArePreparedByTheRepository)
{
    useFile(ZuvTest::encipheredImage("plain firmware", ownKey, ")ZIQ)FWE"));
    ASSERT_EQ(uploader->fileKind(), FirmwareUploader::Fwe);
    uploader->start(&device, nullptr, false);
    pump();
    answerVersions(v(0, 3, 0, 0), v(0, 3, 0, 0), v(0, 3, 0, 0), v(0, 3, 0, 0));
    const Tebik::DeviceCommand cmd = side.take(QStringLiteral("type 11"));
    EXPECT_EQ(cmd.blockData, QByteArray(")ZIQ)FWUplain firmware"));
}

TEST_F(FirmwareUpdate, WithoutWaitingTheUpdateEndsWithoutAFinalText)
{
    useFile(")HMX)FWU" + QByteArray(100, 'i'));
    uploader->start(&device, nullptr, false);
    runToRestartWait();
    restartAndComeBack();
    ASSERT_EQ(finished->count(), 1);
    EXPECT_EQ(endStatus(), FirmwareUploader::Done);
    EXPECT_FALSE(allTexts().last().endsWith(QStringLiteral("new firmware.")));
}

TEST_F(FirmwareUpdate, RestartWaitAndDeviceThatNeverGoesOffline)
{
    useFile(")HMX)FWU" + QByteArray(100, 'i'));
    uploader->start(&device, nullptr, true);
    runToRestartWait();
    auto *strategy = qobject_cast<FirmwareUploader::V2UploadStrategy *>(uploader->strategy());
    ASSERT_NE(strategy, nullptr);
    auto *timer = strategy->findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 30000);
    timer->setInterval(20);
    timer->start();
    ASSERT_TRUE(waitUntil([&] { return finished->count() == 1; }, 2000));
    EXPECT_EQ(endStatus(), FirmwareUploader::Failed);
    EXPECT_EQ(allTexts().last(), QStringLiteral("<b>Error:</b> Amp &lt;Stage &amp; Left&gt; cannot be detected going offline."));
}

TEST_F(FirmwareUpdate, ADeviceThatDoesNotComeBackFailsTheUpdate)
{
    useFile(")HMX)FWU" + QByteArray(100, 'i'));
    uploader->setTimeout(30);
    uploader->start(&device, nullptr, true);
    runToRestartWait();
    setOnline(false, 1);
    ASSERT_TRUE(waitUntil([&] { return finished->count() == 1; }, 2000));
    EXPECT_EQ(endStatus(), FirmwareUploader::Failed);
    EXPECT_EQ(allTexts().last(), QStringLiteral("<b>Error:</b> Amp &lt;Stage &amp; Left&gt; is not coming back online."));
}

class LinkLocalUpdate : public FirmwareUpdate
{
protected:
    LinkLocalUpdate() : FirmwareUpdate(QStringLiteral("169.254.10.20")) {}
};

TEST_F(LinkLocalUpdate, TheRestartWaitIsLongerAtALinkLocalAddress)
{
    useFile(")HMX)FWU" + QByteArray(100, 'i'));
    uploader->start(&device, nullptr, true);
    runToRestartWait();
    auto *timer = uploader->strategy()->findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 60000);
}

struct FailureCase {
    const char *name;
    QByteArray file;
    std::function<void(FirmwareUpdate &)> script;
    QString text;
};

class FirmwareUpdateFailures : public FirmwareUpdate, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(FirmwareUpdateFailures, EndsWithFailedAndTheReason)
{
    const FailureCase &c = GetParam();
    useFile(c.file);
    LogCapture log;
    uploader->start(&device, nullptr, true);
    pump();
    c.script(*this);
    pump();
    ASSERT_EQ(finished->count(), 1) << allTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(endStatus(), FirmwareUploader::Failed);
    EXPECT_EQ(allTexts().last(), QStringLiteral("<b>Error:</b> ") + c.text);
}

const QByteArray fwu = ")HMX)FWU" + QByteArray(100, 'i');
const quint32 bl03 = v(0, 3, 0, 0);

INSTANTIATE_TEST_SUITE_P(
    Steps, FirmwareUpdateFailures,
    ::testing::Values(
        FailureCase{"VersionReadTimesOut", fwu,
                    [](FirmwareUpdate &f) { f.side.timeout(QStringLiteral("type 2")); },
                    QStringLiteral("The bootloader version could not be determined.")},
        FailureCase{"FewerVersionRecordsThanComponents", fwu,
                    [](FirmwareUpdate &f) {
                        // A third component turned up after the question went out.
                        auto &t = f;
                        t.device.data.append(Tebik::DeviceData::Block{});
                        t.answerVersions(bl03, bl03, bl03, bl03);
                    },
                    QStringLiteral("The bootloader version could not be determined.")},
        FailureCase{"NoBootloaderForTheRequiredVersion", fwu,
                    [](FirmwareUpdate &f) {
                        f.answerVersions(bl03, bl03, bl03, v(0, 9, 0, 0));
                    },
                    QStringLiteral("No bootloader available for firmware 0.0.2.7.")},
        FailureCase{"BootloaderRejected", fwu,
                    [](FirmwareUpdate &f) {
                        auto &t = f;
                        t.answerVersions(v(0, 2, 0, 0), bl03, bl03, bl03);
                        t.communicator.answerError(t.side.take(QStringLiteral("type 11")), 3);
                    },
                    QStringLiteral("Bootloader update failed.")},
        FailureCase{"EncipheredImageRejected", ")ZIQ)FWE" + QByteArray(100, 'x'),
                    [](FirmwareUpdate &f) { f.answerVersions(bl03, bl03, bl03, bl03); },
                    QStringLiteral("Error when reading firmware file")},
        FailureCase{"ImageTransferTimesOut", fwu,
                    [](FirmwareUpdate &f) {
                        auto &t = f;
                        t.answerVersions(bl03, bl03, bl03, bl03);
                        t.side.timeout(QStringLiteral("type 11"));
                    },
                    QStringLiteral("The firmware update could not be completed.")},
        FailureCase{"TriggerRejected", fwu,
                    [](FirmwareUpdate &f) {
                        auto &t = f;
                        t.answerVersions(bl03, bl03, bl03, bl03);
                        t.answerImage();
                        t.communicator.answerError(t.side.take(QStringLiteral("type 12")), 5);
                    },
                    QStringLiteral("Could not switch the device to bootloader.")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FirmwareUpdate, DowngradeWithoutProtocol1BootloaderSendsNothing)
{
    QFile::remove(downgradeBootloader);
    repository = std::make_unique<Tebil::FirmwareRepositoryUniversal>(dir.filePath(QStringLiteral("repo")),
                                                                     dir.filePath(QStringLiteral("libs")));
    uploader = std::make_unique<FirmwareUploader>(QStringLiteral("fwtest"), repository.get());
    QSignalSpy ended(uploader.get(), &FirmwareUploader::finished);
    QSignalSpy said(uploader.get(), &FirmwareUploader::logOutputAvailable);
    useFile(rawImage(600, true));
    uploader->start(&device, nullptr, true);
    pump();
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).value<Status>(), FirmwareUploader::Failed);
    EXPECT_EQ(firstArg(said.last()), QStringLiteral("<b>Error:</b> No downgrade compatible bootloader available."));
    EXPECT_TRUE(communicator.queued.isEmpty());
}

TEST_F(FirmwareUpdate, DowngradeSendsTheProtocol1BootloaderToEveryComponentFirst)
{
    useFile(rawImage(600, true));
    uploader->start(&device, nullptr, true);
    pump();
    EXPECT_EQ(side.newKinds(), (QStringList{QStringLiteral("type 11"), QStringLiteral("type 11")}));
    QFile file(downgradeBootloader);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray enciphered = file.readAll();
    for (const Tebik::DeviceCommand &cmd : communicator.queued) {
        EXPECT_EQ(cmd.blockData, enciphered);
        EXPECT_EQ(ZuvTest::headOf(cmd)->payload().mid(4), hex("01 00 00 00"));
    }
    EXPECT_EQ(allTexts().last(), QStringLiteral("Downgrading the bootloader..."));
    communicator.answerError(side.take(QStringLiteral("type 11")), 3);
    pump();
    ASSERT_EQ(finished->count(), 1);
    EXPECT_EQ(allTexts().last(), QStringLiteral("<b>Error:</b> Bootloader downgrade failed."));
}

TEST_F(FirmwareUpdate, ADeviceWithoutComponentsSkipsTheBootloaderCheck)
{
    device.data.clear();
    device.online.clear();
    useFile(")HMX)FWU" + QByteArray(100, 'i'));
    uploader->start(&device, nullptr, true);
    pump();
    EXPECT_EQ(side.pending(QStringLiteral("type 2")), 0);
}

// --- with a preset backup

class FirmwareUpdateWithBackup : public FirmwareUpdate
{
protected:
    FirmwareUpdateWithBackup()
        : converter(Tebik::makeBinaryConverter(&presets))
    {
        device.rawRetrievals = false;
        device.setBinaryConverter(converter.get());
        syncer = new Tebik::PresetListSyncerUserBase(&device);
        device.setPresetListSyncer(syncer);
        image = converter->treeToBinary(*presets.createOwnedPreset(6500));
    }

    void loadList(int entries)
    {
        QList<Index> indexes;
        for (int i = 0; i < entries; ++i)
            indexes.append({quint8(i), true, 0});
        syncer->retrievePresetList();
        pump();
        for (int c = 0; c < device.componentCount(); ++c)
            side.block(QStringLiteral("list"), ZuvTest::listBlock(indexes));
        side.timeout(QStringLiteral("active"));
        side.newKinds();
    }

    Tebil::DCRUniversal presets;
    std::unique_ptr<Tebik::BinaryConverter> converter;
    Tebik::PresetListSyncerUserBase *syncer = nullptr;
    QByteArray image;
};

TEST_F(FirmwareUpdateWithBackup, BackupTransferAndRestoreShareTheProgressRange)
{
    loadList(9);
    useFile(")HMX)FWU" + QByteArray(100, 'i'));
    Tebik::PresetBackup backup;
    uploader->start(&device, &backup, true);
    EXPECT_DOUBLE_EQ(uploader->backupShare(), 1.0 / 3);
    EXPECT_EQ(allTexts().last(), QStringLiteral("Downloading presets from device..."));
    pump();
    // The live slot's read half done: 0.5 of 10 reads, in the backup's third of the range.
    communicator.reportProgress(communicator.queued.last(), 0.5);
    pump();
    ASSERT_EQ(progress->size(), 1);
    EXPECT_NEAR(progress->last().at(0).toDouble(), 0.05 / 3, 1e-9);
    for (int i = 0; i < 10; ++i)
        side.block(QStringLiteral("read"), image);
    progress->clear();

    answerVersions(v(0, 3, 0, 0), v(0, 3, 0, 0), v(0, 3, 0, 0), v(0, 3, 0, 0));
    const Tebik::DeviceCommand first = side.take(QStringLiteral("type 11"));
    const Tebik::DeviceCommand second = side.take(QStringLiteral("type 11"));
    communicator.answer(first);
    communicator.reportProgress(second, 1.0);
    communicator.answer(second);
    pump();
    // The whole transfer ends at 1/3 + 1/3 * 0.9.
    EXPECT_NEAR(progress->last().at(0).toDouble(), 0.6333333333, 1e-9);
    for (const QList<QVariant> &p : *progress)
        EXPECT_GE(p.at(0).toDouble(), 1.0 / 3 - 1e-9);
    progress->clear();
    side.ok(QStringLiteral("type 12"));
    restartAndComeBack();
    ASSERT_FALSE(progress->isEmpty());
    EXPECT_NEAR(progress->last().at(0).toDouble(), 2.0 / 3, 1e-9);
    EXPECT_EQ(allTexts().last(), QStringLiteral("Uploading Presets back to device..."));
    ASSERT_EQ(side.pending(QStringLiteral("store")), 10);
    for (int i = 0; i < 9; ++i)
        side.ok(QStringLiteral("store"));
    EXPECT_EQ(finished->count(), 0);
    side.ok(QStringLiteral("store"));
    ASSERT_EQ(finished->count(), 1);
    EXPECT_EQ(endStatus(), FirmwareUploader::Done);
    for (const QList<QVariant> &p : *progress) {
        EXPECT_GE(p.at(0).toDouble(), 2.0 / 3 - 1e-9);
        EXPECT_LE(p.at(0).toDouble(), 1.0 + 1e-9);
    }
}

TEST_F(FirmwareUpdateWithBackup, AFailedBackupEndsTheUpdateBeforeAnyStrategy)
{
    loadList(2);
    useFile(")HMX)FWU" + QByteArray(100, 'i'));
    Tebik::PresetBackup backup;
    uploader->start(&device, &backup, true);
    pump();
    side.timeout(QStringLiteral("read"));
    ASSERT_EQ(finished->count(), 1);
    EXPECT_EQ(endStatus(), FirmwareUploader::InitFailed);
    EXPECT_EQ(allTexts().last(), QStringLiteral("<b>Error:</b> Securing presets from device failed."));
    EXPECT_EQ(uploader->strategy(), nullptr);
    EXPECT_EQ(side.pending(QStringLiteral("type 2")), 0);
}

TEST_F(FirmwareUpdateWithBackup, ABackupOfADeviceWithoutListStillRunsFirst)
{
    useFile(")HMX)FWU" + QByteArray(100, 'i'));
    Tebik::PresetBackup backup;
    uploader->start(&device, &backup, true);
    EXPECT_DOUBLE_EQ(uploader->backupShare(), 0.0);
    pump();
    EXPECT_EQ(side.newKinds(), QStringList{QStringLiteral("read")});
}

TEST_F(FirmwareUpdateWithBackup, ARestoreThatFailsLeavesTheUpdateIncomplete)
{
    loadList(1);
    useFile(")HMX)FWU" + QByteArray(100, 'i'));
    Tebik::PresetBackup backup;
    uploader->start(&device, &backup, true);
    pump();
    side.block(QStringLiteral("read"), image);
    side.block(QStringLiteral("read"), image);
    runToRestartWait();
    restartAndComeBack();
    side.ok(QStringLiteral("store"));
    side.timeout(QStringLiteral("store"));
    ASSERT_EQ(finished->count(), 1);
    EXPECT_EQ(endStatus(), FirmwareUploader::Incomplete);
    EXPECT_EQ(allTexts().last(), QStringLiteral("<b>Error:</b> The firmware update worked, but not all presets on "
                                                "Amp &lt;Stage &amp; Left&gt; could be restored."));
}

} // namespace
