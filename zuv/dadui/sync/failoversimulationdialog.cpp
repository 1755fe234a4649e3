#include "zuv/dadui/sync/failoversimulationdialog.h"

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/speakerdefs/systems/failuremodelistmodel.h"

#include "tebik/device/device.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace Zuv::Dad {

namespace {

const DeviceCommandDialog::FailureTexts failoverTexts{
    QT_TRANSLATE_NOOP("Zuv::Dad::FailoverSimulationDialog", "Failover simulation was aborted"),
    QT_TRANSLATE_NOOP("Zuv::Dad::FailoverSimulationDialog",
                      "Failover simulation command was rejected by device. It seems that the device firmware has no "
                      "support for failover simulation."),
    QT_TRANSLATE_NOOP("Zuv::Dad::FailoverSimulationDialog",
                      "Failover simulation command rejected by device (Error Code #%1)"),
    QT_TRANSLATE_NOOP("Zuv::Dad::FailoverSimulationDialog", "Failover simulation failed due to unexpected error"),
};

} // namespace

FailoverSimulationDialog::FailoverSimulationDialog(QWidget *parent)
    : DeviceCommandDialog(failoverTexts, parent)
    , mModel(new Tebil::FailureModeListModel(this))
    , mList(new QListView(this))
{
    setObjectName(QStringLiteral("Zuv__Dad__FailoverSimulationDialog"));
    setWindowTitle(tr("Simulate Failover"));
    resize(320, 400);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(0);
    mList->setObjectName(QStringLiteral("failureModeList"));
    mList->setModel(mModel);
    auto *leave = new QPushButton(tr("Leave Failover Simulation"), this);
    leave->setObjectName(QStringLiteral("leaveButton"));
    leave->setAutoDefault(false);
    grid->addWidget(mList, 0, 0);
    grid->addWidget(errorLabel(), 1, 0);
    grid->addWidget(leave, 2, 0);

    connect(leave, &QPushButton::clicked, this, &QDialog::close);
    connect(mList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FailoverSimulationDialog::onFailureModeSelected);
}

FailoverSimulationDialog::~FailoverSimulationDialog() = default;

void FailoverSimulationDialog::setMappedDevice(Tebil::AbstractMappedDevice *mapped)
{
    if (mapped == mappedDevice())
        return;
    if (Tebil::AbstractMappedDevice *previous = mappedDevice())
        disconnect(previous, nullptr, this, nullptr);
    holdMappedDevice(mapped);
    if (!mapped) {
        mModel->setSystem(nullptr);
        return;
    }
    mModel->setSystem(mapped->databaseDevice());
    Tebik::Device *device = mapped->physicalDevice();
    setWindowTitle(tr("Simulate Failover on \"%1\"").arg(device ? device->name() : QString()));
    connect(mapped, &Tebil::AbstractMappedDevice::deviceMappingChanged, this, &QDialog::close);
}

void FailoverSimulationDialog::showForDevice(Tebil::AbstractMappedDevice *mapped)
{
    setMappedDevice(mapped);
    show();
    raise();
    activateWindow();
}

void FailoverSimulationDialog::onFailureModeSelected()
{
    const QModelIndexList rows = mList->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const QList<quint16> codes = rows.first().data(Tebil::FailureModeListModel::DspModelIdsRole).value<QList<ushort>>();
    sendCommand(
        [codes](const Tebik::AbstractDeviceCommandFactory *factory) {
            return QList<Tebik::DeviceCommand>{factory->failoverSimulation(codes)};
        },
        [this] {
            errorLabel()->hide();
            mList->setFocus(Qt::OtherFocusReason);
        },
        [this](Tebik::AbstractRequest::FailureReason reason, quint16 code) {
            showFailure(reason, code);
            mList->clearSelection();
        });
}

void FailoverSimulationDialog::done(int result)
{
    if (Tebil::AbstractMappedDevice *mapped = mappedDevice()) {
        if (isDeviceOnline()) {
            sendCommand(
                [](const Tebik::AbstractDeviceCommandFactory *factory) {
                    return QList<Tebik::DeviceCommand>{factory->channelTest(255, 255)};
                },
                {}, {});
        }
        disconnect(mapped, nullptr, this, nullptr);
        holdMappedDevice(nullptr);
        mModel->setSystem(nullptr);
    }
    QDialog::done(result);
}

} // namespace Zuv::Dad
