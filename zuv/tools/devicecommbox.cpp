#include "zuv/tools/devicecommbox.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/protocol/devicecommunicator.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"
#include "zuv/tools/designerpresetmodel.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

//! The console's monitoring period in units of 10 ms.
constexpr quint8 PulseMonitoringPeriod = 50;

} // namespace

DeviceCommBox::DeviceCommBox(Tebik::DeviceCommunicator *communicator, Zuv::Mui::DesignerPresetModel *presetManager,
                             QAbstractItemModel *deviceModel, QWidget *parent)
    : QGroupBox(parent)
    , mPresetManager(presetManager)
    , mCommunicator(communicator)
    , mFactory(std::make_unique<Tebik::V2DeviceCommandFactory>(Tebik::ConnectionInfo(), 1, 0))
{
    buildForm();
    if (mPresetManager)
        mBinaryConverter = new Tebik::BinaryConverter(mPresetManager->configRepo(), this);
    portSelector->setModel(deviceModel);
    portSelector->setModelColumn(2);

    connect(portSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        mFactory->setConnectionInfo(currentConnectionInfo());
        updateButtons();
    });

    connect(presetListButton, &QPushButton::clicked, this, [this] {
        send(QStringLiteral("Sending preset list request..."), [this] { return mFactory->retrieveList(0).first(); });
    });
    connect(devDataButton, &QPushButton::clicked, this, [this] {
        send(QStringLiteral("Sending device data request..."),
             [this] { return mFactory->retrieveDeviceData().first(); });
    });
    connect(resetFlashButton, &QPushButton::clicked, this, [this] {
        send(QStringLiteral("Sending reset flash command..."), [this] { return mFactory->erase(0).first(); });
    });
    connect(rebootButton, &QPushButton::clicked, this, [this] {
        send(QStringLiteral("Sending reboot command..."), [this] { return mFactory->switchToFirmwareUpdateCmd(false); });
    });
    connect(recallPresetButton, &QPushButton::clicked, this, [this] {
        const int n = presetIdxBox->value();
        send(QStringLiteral("Sending recall idx %1...").arg(n), [this, n] {
            return mFactory->recallPreset(Tebik::PresetInfoList::Index{quint8(n), false, 0}, 0);
        });
    });
    connect(sendPresetButton, &QPushButton::clicked, this, &DeviceCommBox::sendPreset);
    connect(connPulseButton, &QPushButton::clicked, this, [this] {
        const int n = presetIdxBox->value();
        const QString line = QStringLiteral("Sending Connection Pulse: timeout=%1s, monitoringPeriod=%2s")
                                 .arg(double(n) * 100 / 1000, 0, 'g', 6)
                                 .arg(PulseMonitoringPeriod / 100.0, 0, 'g', 6);
        send(line, [this, n] { return mFactory->connectionPulse(quint16(n * 100), PulseMonitoringPeriod, false); });
    });

    connectCommunicator();
    updateButtons();
}

DeviceCommBox::~DeviceCommBox() = default;

void DeviceCommBox::buildForm()
{
    resize(277, 291);
    setTitle(tr("Device"));
    auto *layout = new QVBoxLayout(this);
    portSelector = new QComboBox(this);
    nonResponseBox = new QCheckBox(tr("Show Non-Responses"), this);
    debugTerminal = new QPlainTextEdit(this);
    layout->addWidget(portSelector);
    layout->addWidget(nonResponseBox);
    layout->addWidget(debugTerminal);

    auto *grid = new QGridLayout;
    const auto button = [this, grid](const char *text, int row, int column) {
        auto *b = new QPushButton(tr(text), this);
        grid->addWidget(b, row, column);
        return b;
    };
    presetIdxBox = new QSpinBox(this);
    presetIdxBox->setRange(0, 255);
    presetIdxBox->setValue(0);
    grid->addWidget(presetIdxBox, 0, 0);
    sendPresetButton = button("Snd Pre", 0, 1);
    recallPresetButton = button("Recall", 0, 2);
    devDataButton = button("Dev Data", 1, 0);
    resetFlashButton = button("Res Flash", 1, 1);
    presetListButton = button("Pre List", 1, 2);
    rebootButton = button("Reboot", 2, 0);
    connPulseButton = button("Conn Pulse", 2, 1);
    componentNoBox = new QSpinBox(this);
    componentNoBox->setPrefix(tr("comp #"));
    componentNoBox->setRange(0, 255);
    componentNoBox->setValue(254);
    grid->addWidget(componentNoBox, 2, 2);
    layout->addLayout(grid);
}

void DeviceCommBox::connectCommunicator()
{
    connect(mCommunicator, &Tebik::DeviceCommunicator::receivedResponse, this,
            [this](const Tebik::DeviceCommand &cmd, const Tebik::AbstractHeaderPtr &header, const QByteArray &blockData) {
                // Answers are matched by serial port only: a serial device's address has no IP part.
                if (Tebik::ConnectionInfo::fromSerialLocation(cmd.target.serialPort) != currentConnectionInfo())
                    return;
                appendLine(QStringLiteral("\nResponse received from %1:").arg(cmd.target.serialPortName()));
                appendLine(header ? header->toString() : QString());
                if (blockData.isEmpty())
                    appendLine(QStringLiteral("No Block Data."));
                else
                    appendLine(QStringLiteral("BlockData:\n") + QString::fromLatin1(blockData.toHex()));
            });
    connect(mCommunicator, &Tebik::DeviceCommunicator::receivedNonResponse, this,
            [this](const Tebik::BasicHeader &header, const Tebik::ConnectionInfo &) {
                if (nonResponseBox->isChecked())
                    appendLine(QStringLiteral("\nNon-Response: %1").arg(header.toString()));
            });
    connect(mCommunicator, &Tebik::DeviceCommunicator::cmdProgressed, this,
            [this](const Tebik::DeviceCommand &cmd, double) {
                if (cmd.target == currentConnectionInfo())
                    debugTerminal->insertPlainText(QStringLiteral("."));
            });
    connect(mCommunicator, &Tebik::DeviceCommunicator::cmdTimedOut, this, [this](const Tebik::DeviceCommand &cmd) {
        qDebug().noquote() << cmd.toString() << "timed out.";
        appendLine(QStringLiteral("%1 timed out.").arg(cmd.toString()));
    });
}

Tebik::ConnectionInfo DeviceCommBox::currentConnectionInfo() const
{
    const QVariant data = portSelector->currentData(Qt::UserRole);
    if (data.userType() == qMetaTypeId<Tebik::ConnectionInfo>())
        return data.value<Tebik::ConnectionInfo>();
    QVariant converted = data;
    if (converted.isValid() && converted.convert(qMetaTypeId<Tebik::ConnectionInfo>()))
        return converted.value<Tebik::ConnectionInfo>();
    return Tebik::ConnectionInfo();
}

void DeviceCommBox::updateButtons()
{
    const Tebik::ConnectionInfo info = currentConnectionInfo();
    const bool reachable = info.isSerial() || !info.ipAddress.isNull();
    for (QPushButton *b : {presetListButton, devDataButton, resetFlashButton, recallPresetButton, rebootButton,
                           connPulseButton})
        b->setEnabled(reachable);
    // Without the Designer there is no working preset to send.
    sendPresetButton->setEnabled(reachable && mPresetManager);
}

void DeviceCommBox::appendLine(const QString &text)
{
    debugTerminal->appendPlainText(text);
}

void DeviceCommBox::send(const QString &line, const std::function<Tebik::DeviceCommand()> &build)
{
    appendLine(QLatin1Char('\n') + line);
    const Tebik::DeviceCommand cmd = build();
    mCommunicator->sendCommand(cmd);
}

void DeviceCommBox::sendPreset()
{
    if (!mPresetManager)
        return;
    const int n = presetIdxBox->value();
    const int component = componentNoBox->value();
    appendLine(QStringLiteral("\nSending preset idx %1 to component #%2...").arg(n).arg(component));
    QByteArray image;
    try {
        const std::unique_ptr<Tebik::DPreset> clone = mPresetManager->workingPreset()->clone();
        clone->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")},
                        mPresetManager->workingPresetName(), false);
        image = mBinaryConverter->treeToBinary(*clone);
    } catch (const Tebik::Exception &e) {
        // A preset type without binary mapper cannot be sent; the console stays usable.
        appendLine(QStringLiteral("Preset not sent: %1").arg(e.message()));
        return;
    }
    const Tebik::DeviceCommand cmd =
        mFactory->submitPreset(Tebik::PresetInfoList::Index{quint8(n), false, 0}, image, 0, quint8(component));
    mCommunicator->sendCommand(cmd);
}
