#include "zuv/cuscon/cusconuitabwidget.h"

#include "zuv/cuscon/cusconmeterwidget.h"
#include "zuv/cuscon/cusconuicontrols.h"
#include "zuv/cuscon/overflowwarninglabel.h"

#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/device.h"
#include "tebik/preset/util/htmllist.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebil/cus/abstractcuscon.h"
#include "tebil/cus/definitionmodel.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/syncmanageramp2.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace CusConUI {

namespace {

constexpr int PresetCategory = 4;
//! How opaque a bypassed control is drawn: as the device editor and the line controller draw a bypassed EQ.
constexpr double kBypassOpacity = 0.6;
constexpr int MonitoringCategory = 8;

using Tebik::CusConCtlType;
using Tebil::Cus::DefinitionState;
using Tebil::Cus::ValueState;

} // namespace

TabWidget::TabWidget(QWidget *parent)
    : QTabWidget(parent)
    , mWarningIcon(Tebik::themedIcon(QStringLiteral("warning"), 1))
{
}

TabWidget::~TabWidget() = default;

int TabWidget::leastWidth()
{
    return Tebik::UiScale::px(300);
}

QSize TabWidget::minimumSizeHint() const
{
    // A least width set on the widget itself would hide what its pages need from the window's layout.
    QSize hint = QTabWidget::minimumSizeHint();
    hint.setWidth(qMax(hint.width(), leastWidth()));
    return hint;
}

void TabWidget::setCusCon(Tebil::Cus::AbstractCusCon *cusCon, const Tebik::DeviceConfigRepo *repository)
{
    if (mBuilt || !cusCon)
        return;
    mBuilt = true;
    mCusCon = cusCon;
    mRepository = repository;
    const Tebik::CusConDefinition &definition = cusCon->definition();
    qDebug().noquote() << "def" << definition.describe() << "has" << definition.controls.size() << "controls";

    const bool hasRows = std::any_of(definition.controls.begin(), definition.controls.end(),
                                     [](const Tebik::CusConCtlDefinition &c) { return c.type != CusConCtlType::EqParametric; });
    if (hasRows) {
        mGainDelayPage = new QWidget;
        mGrid = new QGridLayout(mGainDelayPage);
        const int margin = Tebik::UiScale::px(5);
        mGrid->setContentsMargins(0, margin, margin, margin);
        addTab(mGainDelayPage, tr("Gain / Delay"));
    }
    for (size_t pos = 0; pos < definition.controls.size(); ++pos)
        addControl(definition.controls[pos], int(pos));

    connect(cusCon, &Tebil::Cus::AbstractCusCon::valuesLoaded, this, &TabWidget::loadValues);
    connect(cusCon, &Tebil::Cus::AbstractCusCon::deviceAddedToDefinition, this, &TabWidget::retryPendingMeters);
    connect(cusCon, &Tebil::Cus::AbstractCusCon::overflowStateChanged, this, &TabWidget::refreshAllResourceWarnings);
    connect(cusCon, &Tebil::Cus::AbstractCusCon::valueChanged, this, &TabWidget::showValue);
    connect(cusCon, &Tebil::Cus::AbstractCusCon::bypassCtlStateChanged, this, &TabWidget::showBypass);
    loadValues();
    updateControlsEditable();
}

void TabWidget::addControl(const Tebik::CusConCtlDefinition &control, int pos)
{
    switch (control.type) {
    case CusConCtlType::LevelMeter:
        addLevelMeter(control, pos);
        break;
    case CusConCtlType::EqParametric:
        addEq(control, pos);
        break;
    default:
        addRow(control, pos);
        break;
    }
}

void TabWidget::addLevelMeter(const Tebik::CusConCtlDefinition &control, int pos)
{
    const int row = mRowCount++;
    mGrid->addWidget(new QLabel(control.nameAsQString(), mGainDelayPage), row, 1);
    mGrid->setRowStretch(row, 1);
    auto *meter = new CusConMeterWidget(mGainDelayPage);
    meter->setProperty("ctlPos", pos);
    meter->setFocusPolicy(Qt::ClickFocus);
    meter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mGrid->addWidget(meter, row, 2, 1, 5);
    if (!wireLevelMeter(control, meter))
        mPendingMeters.insert(pos, meter);
}

void TabWidget::addEq(const Tebik::CusConCtlDefinition &control, int pos)
{
    auto *eq = new CtlEq(mRepository, control.defaultValueEq.nBands(), this);
    setCtlPos(eq, pos);
    auto *page = new QWidget;
    const int tab = addTab(page, control.nameAsQString());
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->addStretch();
    auto *bypass = new QPushButton(tr("Bypass EQ"), page);
    bypass->setCheckable(true);
    top->addWidget(bypass);
    layout->addLayout(top);
    for (const QPair<QWidget *, int> &widget : eq->widgets())
        layout->addWidget(widget.first);
    page->setProperty("ctlPos", pos);

    ControlEntry entry;
    entry.control = eq;
    entry.tabIndex = tab;
    entry.bypassButton = bypass;
    mEntries.insert(pos, entry);
    connect(eq, &AbstractControl::valueEdited, this, [this, pos](const QVariant &value) {
        if (mCusCon)
            mCusCon->setValue(pos, value);
    });
    connectBypass(bypass, pos);
}

void TabWidget::addRow(const Tebik::CusConCtlDefinition &control, int pos)
{
    const int row = mRowCount++;
    mGrid->addWidget(new QLabel(control.nameAsQString(), mGainDelayPage), row, 1);
    mGrid->setRowStretch(row, 1);

    AbstractControl *ctl = nullptr;
    switch (control.type) {
    case CusConCtlType::Gain:
        ctl = new CtlGain(mGainDelayPage);
        break;
    case CusConCtlType::Delay:
        ctl = new CtlDelay(mGainDelayPage);
        break;
    case CusConCtlType::Mute:
        ctl = new CtlMute(mGainDelayPage);
        break;
    default:
        ctl = new CtlPlaceholder(mGainDelayPage);
        break;
    }
    int column = 2;
    for (const QPair<QWidget *, int> &widget : ctl->widgets()) {
        mGrid->addWidget(widget.first, row, column, 1, widget.second);
        column += widget.second;
    }

    auto *warning = new OverflowWarningLabel(mGainDelayPage);
    warning->setFixedWidth(Tebik::UiScale::px(22));
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setRetainSizeWhenHidden(true);
    warning->setSizePolicy(policy);
    warning->hide();
    mGrid->addWidget(warning, row, 0);

    QPushButton *bypass = nullptr;
    if (control.type == CusConCtlType::Delay) {
        bypass = new QPushButton(tr("Bypass"), mGainDelayPage);
        bypass->setCheckable(true);
        mGrid->addWidget(bypass, row, 6);
    }
    setCtlPos(ctl, pos);

    ControlEntry entry;
    entry.control = ctl;
    entry.warningLabel = warning;
    entry.bypassButton = bypass;
    mEntries.insert(pos, entry);
    connect(ctl, &AbstractControl::valueEdited, this, [this, pos](const QVariant &value) {
        if (mCusCon)
            mCusCon->setValue(pos, value);
    });
    if (bypass)
        connectBypass(bypass, pos);
}

void TabWidget::connectBypass(QPushButton *button, int pos)
{
    connect(button, &QPushButton::toggled, this, [this, pos](bool checked) {
        applyBypassStyle(pos, checked);
        if (mCusCon)
            mCusCon->setCtlBypass(pos, checked);
    });
}

void TabWidget::applyBypassStyle(int pos, bool isBypass)
{
    const ControlEntry entry = mEntries.value(pos);
    if (!entry.control)
        return;
    for (const QPair<QWidget *, int> &widget : entry.control->widgets()) {
        Tebik::setStyleFlag(widget.first, "isBypass", isBypass);
        // The flag alone changed nothing to be seen: a bypassed control reads dimmed, as the application's other
        // EQ views show a bypassed EQ.
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget.first->graphicsEffect());
        if (!effect && !widget.first->graphicsEffect() && isBypass) {
            effect = new QGraphicsOpacityEffect(widget.first);
            effect->setOpacity(kBypassOpacity);
            widget.first->setGraphicsEffect(effect);
        }
        if (effect)
            effect->setEnabled(isBypass);
    }
}

void TabWidget::loadValues()
{
    if (!mCusCon)
        return;
    const Tebik::CusConValues values = mCusCon->values();
    for (int i = 0; i < values.ctlValues.size(); ++i) {
        const ControlEntry entry = mEntries.value(i);
        if (!entry.control)
            continue;
        entry.control->setValue(values.ctlValues.at(i).value);
        if (entry.bypassButton)
            entry.bypassButton->setChecked(values.ctlValues.at(i).isBypass);
        updateResourceWarning(i);
    }
}

void TabWidget::showValue(int pos, const QVariant &value)
{
    if (AbstractControl *control = mEntries.value(pos).control)
        control->setValue(value);
}

void TabWidget::showBypass(int pos, bool isBypass)
{
    if (QPushButton *button = mEntries.value(pos).bypassButton)
        button->setChecked(isBypass);
}

void TabWidget::updateControlsEditable()
{
    if (!mCusCon)
        return;
    const DefinitionState state = mCusCon->state();
    const ValueState valueState = mCusCon->valueState();
    const bool usable = state == DefinitionState::CtlsComplete || state == DefinitionState::Complete
                        || state == DefinitionState::PartiallyOffline;
    const bool editable = usable && (valueState == ValueState::InSync || valueState == ValueState::CmdsQueued);
    for (const ControlEntry &entry : qAsConst(mEntries))
        entry.control->setEditable(editable);
}

void TabWidget::updateResourceWarning(int pos)
{
    const ControlEntry entry = mEntries.value(pos);
    if (!entry.control || !mCusCon)
        return;
    const QSet<Tebik::Device *> devices = mCusCon->resourceStateFor(pos);
    const bool overflow = !devices.isEmpty();
    entry.control->setOverflow(overflow);
    if (entry.warningLabel) {
        entry.warningLabel->setVisible(overflow);
    } else {
        setTabIcon(entry.tabIndex, overflow ? mWarningIcon : QIcon());
        if (!overflow)
            setTabToolTip(entry.tabIndex, QString());
    }
    if (!overflow)
        return;

    // Names come from the devices and the user: shown as text, never read as markup.
    QStringList names;
    for (const Tebik::Device *device : devices)
        names.append(device->name().toHtmlEscaped());
    std::sort(names.begin(), names.end());
    const QString kind = Tebil::Cus::ctlTypeName(mCusCon->controlType(pos));
    const QString name = mCusCon->controlName(pos).toHtmlEscaped();
    const QString text =
        names.size() < 2
            ? tr("<p>The device \"<b>%1</b>\" has exhausted its resources for %2 on the required channels. "
                 "Therefore, <b>%3</b> cannot be fully implemented.")
                  .arg(names.value(0), kind, name)
            : tr("<p>The devices ...</p>%1<p>... have exhausted their resources for %2 on the required channels. "
                 "Therefore, <b>%3</b> cannot be fully implemented.")
                  .arg(Tebik::htmlList(names), kind, name);
    if (entry.warningLabel)
        entry.warningLabel->setText(text);
    else
        setTabToolTip(entry.tabIndex, text);
}

void TabWidget::refreshAllResourceWarnings()
{
    for (auto it = mEntries.cbegin(); it != mEntries.cend(); ++it)
        updateResourceWarning(it.key());
}

bool TabWidget::wireLevelMeter(const Tebik::CusConCtlDefinition &control, CusConMeterWidget *meter)
{
    if (control.connections.empty())
        return false;
    if (control.connections.size() > 1) {
        qWarning() << "Unsupported connection number for level meter:" << control.connections.size();
        return false;
    }
    const Tebik::CusConConnection &connection = control.connections.front();
    const QString tag = connection.address.isEmpty() ? QString() : connection.address.last().tag;
    if (tag != QLatin1String("input") && tag != QLatin1String("output")) {
        qWarning().noquote() << "Unsupported meter type:" << tag;
        return false;
    }
    Tebik::Device *device = mCusCon ? mCusCon->deviceForUniqueId(connection.deviceUniqueId) : nullptr;
    if (!device)
        return false;
    meter->setAddress(connection.address);
    connect(device, &Tebik::Device::receivedMonitoringData, this, &TabWidget::forwardMonitoringData,
            Qt::UniqueConnection);
    if (!mMetersByDevice.contains(device))
        connect(device, &QObject::destroyed, this, [this, device] { mMetersByDevice.remove(device); });
    mMetersByDevice.insert(device, meter);
    return true;
}

void TabWidget::retryPendingMeters()
{
    if (!mCusCon)
        return;
    const Tebik::CusConDefinition &definition = mCusCon->definition();
    for (auto it = mPendingMeters.begin(); it != mPendingMeters.end();) {
        const int pos = it.key();
        if (pos < int(definition.controls.size()) && wireLevelMeter(definition.controls[size_t(pos)], it.value()))
            it = mPendingMeters.erase(it);
        else
            ++it;
    }
}

void TabWidget::forwardMonitoringData(Tebik::Device *device, const Tebik::MonitoringData &data, int componentId)
{
    Q_UNUSED(componentId)
    const QList<CusConMeterWidget *> meters = mMetersByDevice.values(device);
    for (CusConMeterWidget *meter : meters)
        meter->showMonitoringData(data.inputLevels(), data.outputLevels(), data);
}

void TabWidget::holdDeviceSync(Tebil::DeviceManager *deviceManager)
{
    if (!mSyncHolds.empty() || !mCusCon || !deviceManager)
        return;
    const QSet<Tebik::Device *> devices = mCusCon->devices();
    for (Tebik::Device *device : devices) {
        Tebil::SyncManagerBase *manager = deviceManager->syncManagerFor(device);
        QSet<int> categories{PresetCategory};
        const QList<CusConMeterWidget *> meters = mMetersByDevice.values(device);
        if (!meters.isEmpty()) {
            categories.insert(MonitoringCategory);
            if (auto *amp2 = qobject_cast<Tebil::SyncManagerAmp2 *>(manager)) {
                for (CusConMeterWidget *meter : meters)
                    meter->setSyncManager(amp2);
            }
        }
        mSyncHolds.emplace_back(std::move(categories), manager);
    }
}

void TabWidget::releaseDeviceSync()
{
    mSyncHolds.clear();
}

} // namespace CusConUI
