/*
 * Shows a device's link, temperatures, voltages, fans, digital inputs, runtimes and identity in
 * one fixed-size dialog. buildForm() creates all the widgets, and separate update methods then
 * fill them: device data and link state on signals, runtimes on a one second timer, monitoring
 * values when the owner hands them in. A placeholder page stands until the first monitoring data
 * arrives while the dialog is visible. linkStateLook() is shared with the status line.
 */
#include "zuv/zlinecon/systeminfodialog.h"

#include "tebik/device/device.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/windowgeometry.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/zlinecon/systeminfotexts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ZlineCon {

namespace {

using Tebik::UiScale;

//! The status word's bits as the dialog reads them.
enum SystemInfoBit {
    // The First... values open runs of four bits, one per output, addressed as first bit plus
    // output index: the temperature bit of the third output is 12 + 2 = 14.
    Aes12LockedBit = 0,
    Aes34LockedBit = 1,
    DanteConnectedBit = 2,
    DanteMutedBit = 3,
    FirstProtectionBit = 6,
    LeftFanBit = 10,
    RightFanBit = 11,
    FirstTemperatureBit = 12,
    FirstVoltageBit = 16,
};

//! The status block's directory entry.
constexpr int systemInfoStatusEntry = 7;

// Name and style may be null, which leaves them unset; the plain captions use this.
QLabel *systemInfoLabel(QWidget *parent, const char *name, const QString &text, const char *style = nullptr)
{
    auto *label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    if (style)
        label->setProperty("ziz4_style", QString::fromLatin1(style));
    // Device texts are shown as they come, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The frame draws its line in the middle of its height, so the fixed height serves as an equal
// margin above and below.
QFrame *systemInfoLine(QWidget *parent, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(2 * UiScale::px(10));
    return line;
}

} // namespace

// Maps a link state to an LED colour and a text number from 0 to 2. The callers index their own
// text arrays with it, as their wording differs, so a new number needs an entry in both arrays.
// The two states out of sync and unreadable look alike. Unknown states give nullopt, on which the
// callers leave the display unchanged.
std::optional<LinkStateLook> linkStateLook(int linkState)
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    switch (linkState) {
    case Tebil::AbstractSyncManager::InSync:
        return LinkStateLook{style->linkIndicatorInSync(), 0};
    case Tebil::AbstractSyncManager::Syncing:
        return LinkStateLook{style->linkIndicatorSyncing(), 1};
    case Tebil::AbstractSyncManager::OutOfSync:
    case Tebil::AbstractSyncManager::Unreadable:
        return LinkStateLook{style->linkIndicatorOutOfSync(), 2};
    default:
        return std::nullopt;
    }
}

SystemInfoDialog::SystemInfoDialog(Tebil::SyncManagerAmp2 *syncManager, QWidget *parent)
    : QDialog(parent)
    , mSyncManager(syncManager)
    , mTimer(new QTimer(this))
{
    // Has to come first: the update calls further down write to labels that buildForm() creates.
    buildForm();
    mStack->setCurrentWidget(mPlaceholderPage);

    mTimer->setInterval(1000);
    // The timer runs from construction on, also while the dialog is hidden, so the runtimes are
    // current as soon as it opens.
    mTimer->start();
    connect(mSyncManager->device(), &Tebik::Device::deviceDataChanged, this, &SystemInfoDialog::updateDeviceData);
    connect(mSyncManager, &Tebil::AbstractSyncManager::linkStateChanged, this, &SystemInfoDialog::updateLinkState);
    connect(mTimer, &QTimer::timeout, this, &SystemInfoDialog::updateRuntimes);
    // The signals report only later changes, so each part is filled once by hand.
    updateDeviceData();
    updateLinkState();
    updateRuntimes();

    // The protection labels come and go with the status bits. Keeping their space when hidden
    // stops the layout, which fixes the dialog to its size hint, from resizing the window at each
    // change.
    for (QLabel *label : mProtectLabels) {
        QSizePolicy policy = label->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        label->setSizePolicy(policy);
    }
    // Opened again and again while its controller window lives: it comes back where it was left.
    Tebik::reopenWhereLeft(this);
}

SystemInfoDialog::~SystemInfoDialog() = default;

void SystemInfoDialog::buildForm()
{
    setWindowTitle(tr("System info"));
    resize(590, 460);
    auto *outer = new QVBoxLayout(this);
    // Ties the dialog to the layout's size hint: the user cannot resize it, and it follows its
    // content. The stack's hint covers its largest page, so changing from the placeholder to the
    // main page does not make it jump.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    mStack = new QStackedWidget(this);
    mStack->setObjectName(QStringLiteral("stackedWidget"));
    outer->addWidget(mStack);

    mPlaceholderPage = new QWidget(mStack);
    mPlaceholderPage->setObjectName(QStringLiteral("placeholderPage"));
    auto *placeholder = new QVBoxLayout(mPlaceholderPage);
    placeholder->addItem(new QSpacerItem(20, 188, QSizePolicy::Minimum, QSizePolicy::Expanding));
    QLabel *waiting = systemInfoLabel(mPlaceholderPage, "label_4", tr("<h2>Waiting for data...</h2>"));
    // The helper sets plain text, which would show the heading tags literally. Markup is allowed
    // here because the text is the program's own and not the device's.
    waiting->setTextFormat(Qt::RichText);
    waiting->setAlignment(Qt::AlignCenter);
    placeholder->addWidget(waiting);
    placeholder->addItem(new QSpacerItem(20, 188, QSizePolicy::Minimum, QSizePolicy::Expanding));
    mStack->addWidget(mPlaceholderPage);

    mMainPage = new QWidget(mStack);
    mMainPage->setObjectName(QStringLiteral("mainPage"));
    auto *mainLayout = new QVBoxLayout(mMainPage);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QFrame(mMainPage);
    frame->setObjectName(QStringLiteral("mainFrame"));
    mainLayout->addWidget(frame);
    auto *grid = new QGridLayout(frame);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(UiScale::px(10));
    grid->setVerticalSpacing(UiScale::px(5));
    // Four equal columns, one per output; the minimum width keeps short texts such as "-" from
    // narrowing them.
    for (int c = 0; c < 4; ++c) {
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, UiScale::px(110));
    }

    grid->addWidget(systemInfoLabel(frame, nullptr, tr("Sync state")), 0, 0);
    grid->addWidget(systemInfoLabel(frame, nullptr, tr("Network connection")), 0, 1);
    grid->addWidget(systemInfoLabel(frame, nullptr, tr("LAN MAC")), 0, 2);

    auto *linkRow = new QHBoxLayout;
    linkRow->setSpacing(UiScale::px(2));
    mLinkIndicator = new Tebik::LedIndicator(frame);
    mLinkIndicator->setObjectName(QStringLiteral("linkIndicator"));
    mLinkIndicator->setDiameter(UiScale::size(QSize(12, 12)));
    mLinkIndicator->setFixedSize(UiScale::size(QSize(12, 12)));
    mLinkLabel = systemInfoLabel(frame, "linkLabel", tr("Connected"), "primary");
    linkRow->addWidget(mLinkIndicator);
    linkRow->addWidget(mLinkLabel);
    linkRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(linkRow, 1, 0);
    mIpLabel = systemInfoLabel(frame, "ipLabel", QStringLiteral("192.168.0.1"), "primary");
    grid->addWidget(mIpLabel, 1, 1);
    mMacLabel = systemInfoLabel(frame, "macAddrLabel", QStringLiteral("00-00-00-00-00-00"), "primary");
    grid->addWidget(mMacLabel, 1, 2);
    grid->addWidget(systemInfoLine(frame, "sep1"), 2, 0, 1, 4);

    // Each output fills one column over rows 3 to 6: caption, temperature, voltage, protection.
    // Captions and object names count from 1, the arrays and columns from 0.
    for (int n = 0; n < 4; ++n) {
        grid->addWidget(systemInfoLabel(frame, nullptr, tr("Output %1").arg(n + 1)), 3, n);
        const QByteArray suffix = QByteArray::number(n + 1);
        // The concatenated name is a temporary that lives until the end of this statement; that is
        // enough, since the helper copies it into a QString.
        mTempLabels[size_t(n)] = systemInfoLabel(frame, ("outTempLabel" + suffix).constData(), QStringLiteral("-"), "xlarge");
        mVoltageLabels[size_t(n)] = systemInfoLabel(frame, ("outVLabel" + suffix).constData(), QStringLiteral("-"), "hinted");
        mProtectLabels[size_t(n)] =
            systemInfoLabel(frame, ("outProtectLabel" + suffix).constData(), tr("Protection active!"));
        // Gives the property a defined value from the start, so a style sheet rule on it has
        // something to match before the first update.
        for (QLabel *label : {mTempLabels[size_t(n)], mVoltageLabels[size_t(n)], mProtectLabels[size_t(n)]})
            label->setProperty("isAlert", false);
        grid->addWidget(mTempLabels[size_t(n)], 4, n);
        grid->addWidget(mVoltageLabels[size_t(n)], 5, n);
        grid->addWidget(mProtectLabels[size_t(n)], 6, n);
    }
    grid->addWidget(systemInfoLine(frame, "sep2"), 7, 0, 1, 4);

    // The fans use columns 0 and 2, so each stands at the start of one half of the grid.
    grid->addWidget(systemInfoLabel(frame, nullptr, tr("Left fan (rpm)")), 8, 0);
    grid->addWidget(systemInfoLabel(frame, nullptr, tr("Right fan (rpm)")), 8, 2);
    mLeftFanLabel = systemInfoLabel(frame, "leftFanLabel", QStringLiteral("0"), "large");
    mRightFanLabel = systemInfoLabel(frame, "rightFanLabel", QStringLiteral("0"), "large");
    mLeftFanLabel->setProperty("isAlert", false);
    mRightFanLabel->setProperty("isAlert", false);
    grid->addWidget(mLeftFanLabel, 9, 0);
    grid->addWidget(mRightFanLabel, 9, 2);
    grid->addWidget(systemInfoLine(frame, "sep3"), 10, 0, 1, 4);

    grid->addWidget(systemInfoLabel(frame, nullptr, tr("AES/EBU 1/2")), 11, 0);
    grid->addWidget(systemInfoLabel(frame, nullptr, tr("AES/EBU 3/4")), 11, 1);
    grid->addWidget(systemInfoLabel(frame, nullptr, tr("Dante")), 11, 2);
    mAes12Label = systemInfoLabel(frame, "aes12Label", tr("Unlocked"), "primary");
    mAes34Label = systemInfoLabel(frame, "aes34Label", tr("Unlocked"), "primary");
    mDanteLabel = systemInfoLabel(frame, "danteLabel", tr("Not Connected"), "primary");
    grid->addWidget(mAes12Label, 12, 0);
    grid->addWidget(mAes34Label, 12, 1);
    grid->addWidget(mDanteLabel, 12, 2);
    grid->addWidget(systemInfoLine(frame, "sep4"), 13, 0, 1, 4);

    grid->addWidget(systemInfoLabel(frame, nullptr, tr("Current runtime")), 14, 0);
    grid->addWidget(systemInfoLabel(frame, nullptr, tr("Total runtime")), 14, 1);
    grid->addWidget(systemInfoLabel(frame, nullptr, tr("Device serial number")), 14, 2);
    grid->addWidget(systemInfoLabel(frame, nullptr, tr("Firmware")), 14, 3);
    mUptimeLabel = systemInfoLabel(frame, "uptimeLabel", QStringLiteral("-"), "primary");
    mUptimeTotalLabel = systemInfoLabel(frame, "uptimeTotalLabel", QStringLiteral("-"), "primary");
    mSerialLabel = systemInfoLabel(frame, "serialLabel", QStringLiteral("-"), "primary");
    mFirmwareLabel = systemInfoLabel(frame, "fwVersionLabel", QStringLiteral("-"), "primary");
    grid->addWidget(mUptimeLabel, 15, 0);
    grid->addWidget(mUptimeTotalLabel, 15, 1);
    grid->addWidget(mSerialLabel, 15, 2);
    grid->addWidget(mFirmwareLabel, 15, 3);
    mStack->addWidget(mMainPage);
}

void SystemInfoDialog::updateMonitoring(const Tebik::MonitoringData &data)
{
    // Hidden dialogs skip the work. After reopening, the values from the last visible update stand
    // until the next data arrives.
    if (!isVisible())
        return;
    // Nothing switches back, so the placeholder is seen only before the first update that finds
    // the dialog visible.
    mStack->setCurrentWidget(mMainPage);
    // StatusWidget forwards only data that has this entry; for any other caller the temperatures,
    // which are read from the status bytes, show "-" in its absence.
    const bool hasStatus = data.hasEntry(systemInfoStatusEntry);
    for (int n = 0; n < 4; ++n) {
        const size_t i = size_t(n);
        mTempLabels[i]->setText(hasStatus ? tr("%1°C").arg(data.statusByte(n)) : QStringLiteral("-"));
        // The alert comes from the device's status bit, not from comparing the reading with a
        // limit here; voltages and fans work the same way. A fan reading of 0 alone is therefore
        // not flagged.
        Tebik::setStyleFlag(mTempLabels[i], "isAlert", data.testStatusBit(FirstTemperatureBit + n));
        mVoltageLabels[i]->setText(tr("%1 V").arg(data.voltage(n)));
        Tebik::setStyleFlag(mVoltageLabels[i], "isAlert", data.testStatusBit(FirstVoltageBit + n));
        // Only visibility changes; the text is fixed and its space stays reserved.
        mProtectLabels[i]->setVisible(data.testStatusBit(FirstProtectionBit + n));
    }
    mLeftFanLabel->setText(QString::number(data.fanReading(0)));
    Tebik::setStyleFlag(mLeftFanLabel, "isAlert", data.testStatusBit(LeftFanBit));
    mRightFanLabel->setText(QString::number(data.fanReading(1)));
    Tebik::setStyleFlag(mRightFanLabel, "isAlert", data.testStatusBit(RightFanBit));

    mAes12Label->setText(data.testStatusBit(Aes12LockedBit) ? tr("Locked") : tr("Unlocked"));
    mAes34Label->setText(data.testStatusBit(Aes34LockedBit) ? tr("Locked") : tr("Unlocked"));
    // The connection is tested first, so the muted bit counts only while connected: bit 3 set with
    // bit 2 clear still reads "Not Connected".
    if (!data.testStatusBit(DanteConnectedBit))
        mDanteLabel->setText(tr("Not Connected"));
    else
        mDanteLabel->setText(data.testStatusBit(DanteMutedBit) ? tr("Muted") : tr("Connected"));
}

// Runs once from the constructor and again on each deviceDataChanged, rewriting all identity
// fields together so that they describe the same device data.
void SystemInfoDialog::updateDeviceData()
{
    const Tebik::Device *device = mSyncManager->device();
    const Tebik::DeviceData data = device->deviceData();
    setWindowTitle(tr("%1 / System Info").arg(data.name()));
    mFirmwareLabel->setText(data.firmwareVersion().toString());
    mIpLabel->setText(Tebil::deviceAddressText(device));
    mMacLabel->setText(macAddressText(Tebil::componentMacAddress(device, 0)));
    // The same number the device settings show, so that the two never disagree.
    mSerialLabel->setText(Tebil::deviceSerialText(data, device->descriptionEntries()));
}

void SystemInfoDialog::updateLinkState()
{
    const std::optional<LinkStateLook> look = linkStateLook(mSyncManager->overallLinkState());
    // An unknown state keeps the last colour and text, as in the status line.
    if (!look)
        return;
    // Ordered by the text numbers of linkStateLook(). The wording lacks the status line's "Sync
    // State:" prefix because a caption stands above this label.
    const QString texts[] = {tr("Connected"), tr("Synchronizing..."), tr("Disconnected")};
    mLinkIndicator->setBrush(QBrush(look->colour, Qt::SolidPattern));
    mLinkLabel->setText(texts[look->text]);
}

void SystemInfoDialog::updateRuntimes()
{
    // The pair holds the current runtime first and the total second. Both are read again from the
    // sync manager at every tick, so no time is counted here and a late timer cannot make them
    // drift.
    const std::pair<quint64, quint64> runtimes = mSyncManager->runtimes();
    mUptimeLabel->setText(runtimeText(runtimes.first));
    mUptimeTotalLabel->setText(runtimeText(runtimes.second));
}

} // namespace ZlineCon
