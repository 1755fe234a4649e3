/*
 * Steps through the channels of a beam loudspeaker system and sends the mapped device a channel
 * test command for whichever list row is selected. Selection is the single trigger: a click and
 * the auto-scan timer both change it, and onChannelSelected() turns the change into a command. The
 * callbacks of each command refresh the enabled state and, on failure, stop the scan.
 * showForDevice() attaches a device and done() detaches it after sending a last command, so the
 * dialog can be shown again for the same or another device.
 */
#include "zuv/dadui/sync/bsachanneltestdialog.h"

#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/scenariofiltermodels.h"

#include "tebik/device/device.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>

namespace Zuv::Dad {

namespace {

// QT_TRANSLATE_NOOP only marks these texts for extraction; the context string has to match the one
// used when they are looked up for translation.
const DeviceCommandDialog::FailureTexts channelTestTexts{
    QT_TRANSLATE_NOOP("Zuv::Dad::BsaChannelTestDialog", "Channel test command was aborted"),
    QT_TRANSLATE_NOOP("Zuv::Dad::BsaChannelTestDialog",
                      "Channel test command was rejected by device. It seems that the device firmware has no support "
                      "for channel testing."),
    QT_TRANSLATE_NOOP("Zuv::Dad::BsaChannelTestDialog", "Channel test command rejected by device (Error Code #%1)"),
    QT_TRANSLATE_NOOP("Zuv::Dad::BsaChannelTestDialog", "Channel test failed due to unexpected error"),
};

//! The scan interval of a spin-box value in seconds, truncated to whole milliseconds.
int scanIntervalMs(double seconds)
{
    return int(seconds * 1000);
}

} // namespace

BsaChannelTestDialog::BsaChannelTestDialog(QWidget *parent)
    : DeviceCommandDialog(channelTestTexts, parent)
    , mModel(new Tebil::BsaChannelListModel(this))
    , mList(new QListView(this))
    , mScanButton(new QPushButton(tr("Auto Scan: Switch every"), this))
    , mIntervalBox(new QDoubleSpinBox(this))
    , mTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("Zuv__Dad__BsaChannelTestDialog"));
    setWindowTitle(tr("Test Channels"));
    resize(264, 396);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(0);
    grid->setColumnStretch(0, 1);
    mList->setObjectName(QStringLiteral("channelList"));
    mList->setModel(mModel);
    mScanButton->setObjectName(QStringLiteral("autoScanButton"));
    mScanButton->setCheckable(true);
    // Push buttons in a QDialog are auto-default, so without this Enter in the interval box could
    // toggle the scan.
    mScanButton->setAutoDefault(false);
    mScanButton->setProperty("blockPos", QStringLiteral("left"));
    mIntervalBox->setObjectName(QStringLiteral("autoScanItvBox"));
    mIntervalBox->setDecimals(1);
    // The minimum of 0.1 s becomes 100 ms, which keeps the timer interval above zero.
    mIntervalBox->setMinimum(0.1);
    mIntervalBox->setValue(2.0);
    mIntervalBox->setSuffix(tr(" s"));
    mIntervalBox->setProperty("blockPos", QStringLiteral("right"));
    auto *leave = new QPushButton(tr("Leave Channel Test"), this);
    leave->setObjectName(QStringLiteral("leaveButton"));
    leave->setAutoDefault(false);
    grid->addWidget(mList, 0, 0, 1, 2);
    grid->addWidget(errorLabel(), 1, 0, 1, 2);
    grid->addWidget(mScanButton, 2, 0);
    grid->addWidget(mIntervalBox, 2, 1);
    grid->addWidget(leave, 3, 0, 1, 2);

    connect(leave, &QPushButton::clicked, this, &QDialog::close);
    // Has to follow setModel(), which gives the view a new selection model.
    connect(mList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BsaChannelTestDialog::onChannelSelected);
    connect(mScanButton, &QPushButton::toggled, this, &BsaChannelTestDialog::setAutoScanRunning);
    connect(mIntervalBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &BsaChannelTestDialog::setAutoScanInterval);
    connect(mTimer, &QTimer::timeout, this, &BsaChannelTestDialog::selectNextChannel);
    // The box got its value before valueChanged was connected, so the timer takes the initial 2.0
    // s (2000 ms) from here.
    setAutoScanInterval(mIntervalBox->value());
}

BsaChannelTestDialog::~BsaChannelTestDialog() = default;

void BsaChannelTestDialog::setMappedDevice(Tebil::AbstractMappedDevice *mapped)
{
    // Returning early for the same device avoids connecting its signals a second time.
    if (mapped == mappedDevice())
        return;
    if (Tebil::AbstractMappedDevice *previous = mappedDevice())
        disconnect(previous, nullptr, this, nullptr);
    holdMappedDevice(mapped);
    // The cast gives null for any other kind of database device, and the model is then set to no
    // system.
    mModel->setSystem(mapped ? qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(mapped->databaseDevice())
                             : nullptr);
    if (!mapped)
        return;
    Tebik::Device *device = mapped->physicalDevice();
    setWindowTitle(tr("Test Channels on \"%1\"").arg(device ? device->name() : QString()));
    // A changed mapping closes the dialog, which leads through done() and so releases the device.
    connect(mapped, &Tebil::AbstractMappedDevice::deviceMappingChanged, this, &QDialog::close);
    connect(mapped, &Tebil::AbstractMappedDevice::stateChanged, this, &BsaChannelTestDialog::updateEnabled);
}

void BsaChannelTestDialog::showForDevice(Tebil::AbstractMappedDevice *mapped)
{
    setMappedDevice(mapped);
    // Needed even for an unchanged device, because setMappedDevice() does not refresh the enabled
    // state.
    updateEnabled();
    if (isHidden() || isMinimized())
        showNormal();
    raise();
}

void BsaChannelTestDialog::updateEnabled()
{
    setEnabled(!busyOverlay()->isBusy() && isDeviceOnline());
}

void BsaChannelTestDialog::onChannelSelected()
{
    const QModelIndexList rows = mList->selectionModel()->selectedRows();
    // Clearing the selection also lands here, for instance from the failure callback below, and
    // must not send a command.
    if (rows.isEmpty())
        return;
    const quint8 dsp = channelTestByte(rows.first().data(Qt::UserRole).toInt());
    const quint8 channel = channelTestByte(rows.first().data(Qt::UserRole + 1).toInt());
    const bool sent = sendCommand(
        [dsp, channel](const Tebik::AbstractDeviceCommandFactory *factory) {
            return QList<Tebik::DeviceCommand>{factory->channelTest(dsp, channel)};
        },
        [this] {
            // Comes before setFocus(), since a disabled widget does not accept focus. During a
            // scan the focus is left alone.
            updateEnabled();
            errorLabel()->hide();
            if (!mScanButton->isChecked())
                mList->setFocus(Qt::OtherFocusReason);
        },
        [this](Tebik::AbstractRequest::FailureReason reason, quint16 code) {
            updateEnabled();
            showFailure(reason, code);
            // Unchecking stops the timer through toggled. The cleared selection lets the same row
            // be picked again for a retry, as selectionChanged fires only on a real change.
            mScanButton->setChecked(false);
            mList->clearSelection();
        });
    if (sent)
        updateEnabled();
}

void BsaChannelTestDialog::setAutoScanRunning(bool running)
{
    Tebik::setStyleFlag(mList, "isRunningScan", running);
    if (!running) {
        mTimer->stop();
        return;
    }
    mTimer->start();
    // An existing selection stays for one full interval; with none, the first row is selected at
    // once.
    if (!mList->selectionModel()->hasSelection())
        selectNextChannel();
}

void BsaChannelTestDialog::setAutoScanInterval(double seconds)
{
    mTimer->setInterval(scanIntervalMs(seconds));
}

void BsaChannelTestDialog::selectNextChannel()
{
    const int rows = mModel->rowCount();
    // Also protects the modulo below from a zero divisor.
    if (rows == 0)
        return;
    const QModelIndexList selected = mList->selectionModel()->selectedRows();
    const int current = selected.isEmpty() ? -1 : selected.first().row();
    // Wraps around: with 4 rows, no selection (-1) gives row 0, and row 3 gives 4 % 4 = 0. With a
    // single row the selection stays the same, so no further command is sent.
    const QModelIndex next = mModel->index((current + 1) % rows, 0);
    mList->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
}

void BsaChannelTestDialog::done(int result)
{
    // Stops the timer first, so that no scan step selects another channel while the dialog closes.
    mScanButton->setChecked(false);
    if (Tebil::AbstractMappedDevice *mapped = mappedDevice()) {
        if (isDeviceOnline()) {
            // Serves both outcomes; a failure while leaving shows no error text.
            const auto ended = [this] { updateEnabled(); };
            if (sendCommand(
                    [](const Tebik::AbstractDeviceCommandFactory *factory) {
                        return QList<Tebik::DeviceCommand>{factory->channelTest(255, 255)};
                    },
                    ended, [ended](Tebik::AbstractRequest::FailureReason, quint16) { ended(); }))
                updateEnabled();
        }
        disconnect(mapped, nullptr, this, nullptr);
        // Forgetting the device lets a later showForDevice() with the same one pass the equality
        // check, reconnect and refill the list. A repeated done() finds no device and sends
        // nothing.
        holdMappedDevice(nullptr);
        mModel->setSystem(nullptr);
    }
    QDialog::done(result);
}

} // namespace Zuv::Dad
