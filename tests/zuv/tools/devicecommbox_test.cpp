// The raw command console on a pseudo-terminal, the test playing the device,
// and the developer tools window's plain VX4 export.
#include "zuv/tools/devicecommbox.h"
#include "zuv/tools/devtools.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/preset/util/filenames.h"
#include "tebik/preset/util/exception.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/transport/slipdataexchanger.h"
#include "tebik/widgets/prompt.h"

#include "fakedesigner.h"
#include "logcapture.h"
#include "ptypair.h"
#include "testutil.h"

#include <QComboBox>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QDir>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Tebik::BasicHeader;
using Tebik::ConnectionInfo;
using Tebik::SlipDataExchanger;
using ZuvTest::PtyPair;
using ZuvTest::waitUntil;

namespace {

constexpr quint32 kUid = 0x5EA1D00Du;

QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(text);
}

Tebil::DCRUniversal &repository()
{
    static Tebil::DCRUniversal repo;
    return repo;
}

//! Rows: no address, the pty, another serial port, an IP device.
QStandardItemModel *deviceModel(const QString &ptyLocation, QObject *parent)
{
    auto *model = new QStandardItemModel(0, 3, parent);
    const auto row = [model](const QString &text, const QVariant &info) {
        QList<QStandardItem *> items;
        for (int c = 0; c < 3; ++c) {
            auto *item = new QStandardItem(text);
            item->setData(info, Qt::UserRole);
            items << item;
        }
        model->appendRow(items);
    };
    row(QStringLiteral("Offline"), QVariant());
    row(ptyLocation, QVariant::fromValue(ConnectionInfo::fromSerialLocation(ptyLocation)));
    row(QStringLiteral("/dev/ttyNOWHERE"), QVariant::fromValue(ConnectionInfo::fromSerialLocation(QStringLiteral("/dev/ttyNOWHERE"))));
    row(QStringLiteral("127.0.0.241"), QVariant::fromValue(ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.241")))));
    return model;
}

class Console : public ::testing::Test
{
protected:
    Console()
    {
        exchanger.setCommandTimeoutMs(60);
        model = deviceModel(pty.location, &exchanger);
        box = std::make_unique<DeviceCommBox>(&exchanger, &designer, model);
    }

    QList<QPushButton *> commandButtons() const
    {
        return {box->presetListButton, box->devDataButton, box->sendPresetButton, box->resetFlashButton,
                box->recallPresetButton, box->rebootButton, box->connPulseButton};
    }
    //! The messages the device received, without their UDP headers.
    QList<BasicHeader> deviceReceives(int count)
    {
        QList<BasicHeader> out;
        for (const QByteArray &d : pty.frames(count))
            out << BasicHeader(d.mid(8));
        return out;
    }
    void deviceSends(const BasicHeader &h, const QByteArray &block = QByteArray())
    {
        Q_UNUSED(block);
        pty.write(ZuvTest::slipFrame(ZuvTest::udpDatagram(h.bytes(), SlipDataExchanger::DevicePort,
                                                         SlipDataExchanger::OwnPort)));
    }
    static BasicHeader reply(const BasicHeader &request)
    {
        BasicHeader h;
        h.setType(quint8(request.type()));
        h.setSeqNumber(request.seqNumber());
        h.setUniqueId(kUid);
        h.setComponent(request.component());
        h.setFlag(BasicHeader::RES, true);
        return h;
    }
    QString terminal() const { return box->debugTerminal->toPlainText(); }

    PtyPair pty;
    SlipDataExchanger exchanger;
    ZuvTest::FakeDesigner designer{&repository()};
    QStandardItemModel *model = nullptr;
    std::unique_ptr<DeviceCommBox> box;
};

TEST_F(Console, ButtonsFollowTheSelectedAddress)
{
    EXPECT_EQ(box->portSelector->currentIndex(), 0);
    for (QPushButton *b : commandButtons())
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(box->presetIdxBox->isEnabled());
    EXPECT_EQ(box->componentNoBox->value(), 254);

    for (int row : {1, 3}) {
        box->portSelector->setCurrentIndex(row);
        for (QPushButton *b : commandButtons())
            EXPECT_TRUE(b->isEnabled()) << row << b->text().toStdString();
    }
    box->portSelector->setCurrentIndex(0);
    EXPECT_FALSE(box->devDataButton->isEnabled());

    DeviceCommBox withoutDesigner(&exchanger, nullptr, model);
    withoutDesigner.portSelector->setCurrentIndex(1);
    EXPECT_TRUE(withoutDesigner.devDataButton->isEnabled());
    EXPECT_FALSE(withoutDesigner.sendPresetButton->isEnabled()) << "no working preset without the Designer";
}

TEST_F(Console, EachButtonSendsItsCommandWithCountingSequenceNumbers)
{
    box->portSelector->setCurrentIndex(1);
    box->presetIdxBox->setValue(3);
    struct Case {
        QPushButton *button;
        const char *line;
        int type;
        bool request;
        int component;
        const char *payload;
    };
    const QList<Case> cases{
        {box->presetListButton, "Sending preset list request...", 3, true, 0, "00 01 00 00"},
        {box->devDataButton, "Sending device data request...", 2, true, 0, "00 00 00 00"},
        {box->resetFlashButton, "Sending reset flash command...", 7, false, 255, "00 00 00 00"},
        {box->rebootButton, "Sending reboot command...", 12, false, 255, "00 00 00 00"},
        {box->recallPresetButton, "Sending recall idx 3...", 4, false, 255, "00 08 03 00 00 00"},
    };
    quint16 seq = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        c.button->click();
        const QList<BasicHeader> got = deviceReceives(1);
        ASSERT_EQ(got.size(), 1);
        const BasicHeader &h = got.first();
        EXPECT_EQ(h.seqNumber(), seq++);
        EXPECT_EQ(h.type(), c.type);
        EXPECT_TRUE(h.testFlag(BasicHeader::EXP));
        EXPECT_EQ(h.testFlag(BasicHeader::REQ), c.request);
        EXPECT_EQ(h.component(), c.component);
        EXPECT_EQ(h.payload(), hexBytes(c.payload));
        EXPECT_TRUE(terminal().endsWith(QStringLiteral("\n\n") + QLatin1String(c.line))
                    || terminal().contains(QLatin1String(c.line)));
        // Answer so the port is free for the next command.
        deviceSends(reply(h));
        ASSERT_TRUE(waitUntil([&] { return !exchanger.isPortBusy(pty.location); }, 2000));
    }
}

TEST_F(Console, ConnectionPulseTakesTheIndexAsTenthsOfASecond)
{
    box->portSelector->setCurrentIndex(1);
    for (const auto &[n, text, payload] :
         {std::tuple{12, "Sending Connection Pulse: timeout=1.2s, monitoringPeriod=0.5s", "00 00 B0 04 32 00 00 00"},
          std::tuple{0, "Sending Connection Pulse: timeout=0s, monitoringPeriod=0.5s", "00 00 00 00 32 00 00 00"}}) {
        box->presetIdxBox->setValue(n);
        box->connPulseButton->click();
        const QList<BasicHeader> got = deviceReceives(1);
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got.first().type(), 9);
        EXPECT_EQ(got.first().component(), 255);
        EXPECT_EQ(got.first().payload(), hexBytes(payload));
        EXPECT_TRUE(terminal().contains(QLatin1String(text))) << terminal().toStdString();
        deviceSends(reply(got.first()));
        ASSERT_TRUE(waitUntil([&] { return !exchanger.isPortBusy(pty.location); }, 2000));
    }
}

TEST_F(Console, SendPresetSendsANamedCloneOfTheWorkingPreset)
{
    box->portSelector->setCurrentIndex(1);
    box->presetIdxBox->setValue(5);
    designer.name = QStringLiteral("Stage Left");
    QSignalSpy sent(&exchanger, &Tebik::DeviceCommunicator::cmdSent);
    box->sendPresetButton->click();
    EXPECT_TRUE(terminal().contains(QStringLiteral("Sending preset idx 5 to component #254...")));
    const QList<BasicHeader> got = deviceReceives(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().type(), 6);
    EXPECT_EQ(got.first().component(), 254);
    EXPECT_TRUE(got.first().payload().endsWith(hexBytes("00 00 05 00")));
    ASSERT_TRUE(waitUntil([&] { return sent.count() >= 1; }, 2000));
    const QByteArray image = sent.at(0).at(0).value<Tebik::DeviceCommand>().blockData;
    ASSERT_FALSE(image.isEmpty());
    Tebik::BinaryConverter converter(&repository());
    const std::unique_ptr<Tebik::DPreset> back(converter.binaryToTree(image));
    EXPECT_EQ(back->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString(),
              QStringLiteral("Stage Left"));
    EXPECT_NE(designer.working->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString(),
              QStringLiteral("Stage Left"))
        << "the working preset itself is left alone";
}

TEST_F(Console, APresetThatCannotBeConvertedIsReportedAndNotSent)
{
    designer.working = std::make_unique<Tebik::DPreset>(repository().presetDescription(4001));
    box->portSelector->setCurrentIndex(1);
    QSignalSpy sent(&exchanger, &Tebik::DeviceCommunicator::cmdSent);
    box->sendPresetButton->click();
    EXPECT_TRUE(terminal().contains(QStringLiteral("Preset not sent:"))) << terminal().toStdString();
    // A command sent would keep the port busy until the device, which is not told to, answers it.
    EXPECT_FALSE(exchanger.isPortBusy(pty.location));
    // The line gets what the port buffered at the next turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(pty.frames(1, 0).isEmpty());
}

TEST_F(Console, AnswersOfTheSelectedPortAreShownOthersNot)
{
    box->portSelector->setCurrentIndex(1);
    box->devDataButton->click();
    QList<BasicHeader> got = deviceReceives(1);
    ASSERT_EQ(got.size(), 1);
    deviceSends(reply(got.first()));
    ASSERT_TRUE(waitUntil([&] { return terminal().contains(QStringLiteral("No Block Data.")); }, 2000))
        << terminal().toStdString();
    EXPECT_TRUE(terminal().contains(QStringLiteral("Response received from %1:").arg(
        ConnectionInfo::fromSerialLocation(pty.location).serialPortName())));

    // The same answer while another port is selected shows nothing.
    box->devDataButton->click();
    got = deviceReceives(1);
    ASSERT_EQ(got.size(), 1);
    box->portSelector->setCurrentIndex(2);
    box->debugTerminal->clear();
    deviceSends(reply(got.first()));
    // The port is free once its answer has been handled, and the box would have shown it by then.
    ASSERT_TRUE(waitUntil([&] { return !exchanger.isPortBusy(pty.location); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(terminal().contains(QStringLiteral("Response received")));
}

TEST_F(Console, TimeOutsAndNonResponses)
{
    box->portSelector->setCurrentIndex(1);
    ZuvTest::LogCapture log;
    box->devDataButton->click();
    ASSERT_TRUE(waitUntil([&] { return terminal().contains(QStringLiteral(" timed out.")); }, 3000));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("timed out.")));
    ASSERT_TRUE(waitUntil([&] { return !exchanger.isPortBusy(pty.location); }, 2000));

    BasicHeader notice;
    notice.setType(10);
    notice.setUniqueId(kUid);
    QSignalSpy nonResponses(&exchanger, &Tebik::DeviceCommunicator::receivedNonResponse);
    deviceSends(notice);
    // The box hears of the notice before the spy does.
    ASSERT_TRUE(waitUntil([&] { return nonResponses.count() == 1; }, 5000));
    EXPECT_FALSE(terminal().contains(QStringLiteral("Non-Response:")));
    box->nonResponseBox->setChecked(true);
    EXPECT_FALSE(terminal().contains(QStringLiteral("Non-Response:"))) << "earlier ones are not kept";
    deviceSends(notice);
    ASSERT_TRUE(waitUntil([&] { return terminal().contains(QStringLiteral("Non-Response:")); }, 2000));
}

// --- the developer tools window

class RecordingPrompt : public Tebik::Prompt
{
public:
    QString getSaveFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter,
                            QString *selectedFilter) override
    {
        captions << caption;
        directories << directory;
        if (selectedFilter)
            *selectedFilter = filter;
        return answer;
    }
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override
    {
        criticals << title + QStringLiteral(": ") + text;
    }
    QStringList criticals;
    QStringList captions;
    QStringList directories;
    QString answer;
};

class DevToolsExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove(QLatin1String(DevTools::ExportPathKey));
        Tebik::Prompt::install(&prompt);
    }
    void TearDown() override
    {
        Tebik::Prompt::install(nullptr);
        QSettings().remove(QLatin1String(DevTools::ExportPathKey));
    }

    SlipDataExchanger exchanger;
    QStandardItemModel model;
    ZuvTest::FakeDesigner designer{&repository()};
    RecordingPrompt prompt;
    QTemporaryDir dir;
    struct Export {
        QString name;
        QString path;
        bool encipher;
    };
    QList<Export> exports;
    Zuv::Mui::Vx4FirExportFunction exporter = [this](const Tebik::DPreset &p, const QString &path,
                                                      Tebil::SignalFlowSim *, bool encipher) {
        exports.append({p.value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString(), path,
                        encipher});
    };
};

TEST_F(DevToolsExport, StartsInTheDocumentsThenOffersTheRememberedPath)
{
    DevTools tools(&exchanger, &designer, &model, nullptr, exporter);
    EXPECT_EQ(tools.windowTitle(), QStringLiteral("Devtools"));
    prompt.answer = QString();
    tools.exportButton()->click();
    ASSERT_EQ(prompt.directories.size(), 1);
    EXPECT_EQ(prompt.directories.at(0), Tebik::existingUserFolder(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(prompt.captions.at(0), QStringLiteral("Export vx4 XML..."));
    EXPECT_FALSE(QSettings().contains(QLatin1String(DevTools::ExportPathKey))) << "cancel keeps the key unset";
    EXPECT_TRUE(exports.isEmpty());

    // A bare name gets ".xml" although a folder on the way holds a dot.
    const QString dotted = dir.filePath(QStringLiteral("v1.2/first"));
    prompt.answer = dotted;
    designer.addr = Hmx::PresetAddr{nullptr, 4};
    tools.exportButton()->click();
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(exports.at(0).path, dotted + QStringLiteral(".xml"));
    EXPECT_EQ(exports.at(0).name, QStringLiteral("Row 4 saved"));
    EXPECT_FALSE(exports.at(0).encipher);
    EXPECT_EQ(QSettings().value(QLatin1String(DevTools::ExportPathKey)).toString(), dotted + QStringLiteral(".xml"));

    prompt.answer = QString();
    tools.exportButton()->click();
    EXPECT_EQ(prompt.directories.last(), dotted + QStringLiteral(".xml"));
    EXPECT_EQ(QSettings().value(QLatin1String(DevTools::ExportPathKey)).toString(), dotted + QStringLiteral(".xml"));
}

TEST_F(DevToolsExport, WaitsForThePendingWriteAndSkipsForeignPresets)
{
    DevTools tools(&exchanger, &designer, &model, nullptr, exporter);
    designer.addr = Hmx::PresetAddr{nullptr, 2};
    designer.unsaved = true;
    designer.unsavedText = QStringLiteral("edited");
    prompt.answer = dir.filePath(QStringLiteral("out.xml"));
    tools.exportButton()->click();
    EXPECT_TRUE(exports.isEmpty()) << "nothing before the write";
    designer.finishWrite();
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(exports.at(0).name, QStringLiteral("Row 2 edited"));

    QObject holder;
    designer.addr = Hmx::PresetAddr{&holder, 2};
    tools.exportButton()->click();
    EXPECT_EQ(exports.size(), 1) << "a preset held by an object is not exported";
}

TEST_F(DevToolsExport, AFileThatCannotBeWrittenIsReportedAndNothingIsWritten)
{
    // A file where the folder should be: the exporter refuses as it does for any
    // path it cannot write, and the window reports it instead of letting it escape.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Zuv::Mui::Vx4FirExportFunction refusing = [](const Tebik::DPreset &, const QString &path,
                                                       Tebil::SignalFlowSim *, bool) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw Tebik::Exception(QStringLiteral("Failed writing \"%1\": %2").arg(path, file.errorString()));
        ADD_FAILURE() << "opened " << path.toStdString();
    };
    DevTools tools(&exchanger, &designer, &model, nullptr, refusing);
    designer.addr = Hmx::PresetAddr{nullptr, 1};
    prompt.answer = dir.filePath(QStringLiteral("blocked/out.xml"));
    ZuvTest::LogCapture log;
    EXPECT_NO_THROW(tools.exportButton()->click());
    ASSERT_EQ(prompt.criticals.size(), 1);
    EXPECT_TRUE(prompt.criticals.at(0).startsWith(
        QStringLiteral("Export VX4 FIR: Failed writing \"%1\"").arg(prompt.answer)))
        << prompt.criticals.at(0).toStdString();
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("failed")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"blocked"});
}

TEST_F(DevToolsExport, DisabledWithoutDesignerOrExporter)
{
    DevTools noDesigner(&exchanger, nullptr, &model, nullptr, exporter);
    EXPECT_FALSE(noDesigner.exportButton()->isEnabled());
    DevTools noExporter(&exchanger, &designer, &model, nullptr);
    EXPECT_FALSE(noExporter.exportButton()->isEnabled());
}

} // namespace
