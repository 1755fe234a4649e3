/*
 * Shows the link state and a one-word system state, and opens the system information dialog. The
 * link half is driven by the sync manager's linkStateChanged signal, the system half by calls to
 * updateMonitoring(), which also passes the data on to the dialog. The link colours and text
 * numbers come from linkStateLook(), which the dialog uses as well, so both show the same state.
 */
#include "zuv/zlinecon/statuswidget.h"

#include "zuv/zlinecon/systeminfodialog.h"

#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebil/devices/syncmanageramp2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace ZlineCon {

namespace {

//! A group of status bits with the word that names it.
struct StatusBitGroup
{
    // Both ends belong to the group.
    int firstBit;
    int lastBit;
    const char *word;
};

// The protection group has to stay first, because updateMonitoring() takes entry 0 for the LED.
// The words are only marked for translation here, in the class's context, and translated by tr()
// when shown.
const StatusBitGroup statusBitGroups[] = {
    {6, 9, QT_TRANSLATE_NOOP("ZlineCon::StatusWidget", "Protected")},
    {10, 11, QT_TRANSLATE_NOOP("ZlineCon::StatusWidget", "Fan")},
    {12, 15, QT_TRANSLATE_NOOP("ZlineCon::StatusWidget", "Temperature")},
    {16, 19, QT_TRANSLATE_NOOP("ZlineCon::StatusWidget", "Voltage")},
};

constexpr int statusWidgetStatusEntry = 7;

bool isStatusGroupActive(const Tebik::MonitoringData &data, const StatusBitGroup &group)
{
    for (int bit = group.firstBit; bit <= group.lastBit; ++bit) {
        if (data.testStatusBit(bit))
            return true;
    }
    return false;
}

// Fixed size policy keeps the LED from taking a share of the row's spare width, which is left to
// the spacer between the two halves.
Tebik::LedIndicator *statusLed(QWidget *parent, const char *name)
{
    auto *led = new Tebik::LedIndicator(parent);
    led->setObjectName(QString::fromLatin1(name));
    led->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    led->setMinimumSize(15, 15);
    led->setDiameter(Tebik::UiScale::size(QSize(12, 12)));
    led->update();
    return led;
}

} // namespace

StatusWidget::StatusWidget(Tebil::SyncManagerAmp2 *syncManager, QWidget *parent)
    : QWidget(parent)
    , mSyncManager(syncManager)
{
    setObjectName(QStringLiteral("ZlineCon__StatusWidget"));
    setWindowTitle(tr("Form"));
    resize(488, 29);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(6);
    mLinkIndicator = statusLed(this, "linkIndicator");
    mLinkLabel = new QLabel(tr("Sync State: Connected"), this);
    mLinkLabel->setObjectName(QStringLiteral("linkLabel"));
    mSystemStateIndicator = statusLed(this, "systemStateIndicator");
    mSystemStateLabel = new QLabel(tr("System state: ?"), this);
    mSystemStateLabel->setObjectName(QStringLiteral("systemStateLabel"));
    mMoreDetailsButton = new QPushButton(tr("More details"), this);
    mMoreDetailsButton->setObjectName(QStringLiteral("moreDetailsButtons"));
    mMoreDetailsButton->setProperty("ziz4_style", QStringLiteral("text"));
    layout->addWidget(mLinkIndicator);
    layout->addWidget(mLinkLabel);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(mSystemStateIndicator);
    layout->addWidget(mSystemStateLabel);
    layout->addWidget(mMoreDetailsButton);
    layout->setContentsMargins(0, 0, 0, 0);
    setContentsMargins(Tebik::UiScale::px(6), 0, 0, 0);

    // Created once and kept as a child, so reopening shows the same dialog with its last values.
    mDialog = new SystemInfoDialog(mSyncManager, this);
    mDialog->hide();

    connect(mSyncManager, &Tebil::AbstractSyncManager::linkStateChanged, this, &StatusWidget::updateLinkState);
    connect(mMoreDetailsButton, &QPushButton::clicked, this, &StatusWidget::showDetails);
}

StatusWidget::~StatusWidget() = default;

void StatusWidget::updateLinkState()
{
    const std::optional<LinkStateLook> look = linkStateLook(mSyncManager->overallLinkState());
    // A state without a look of its own keeps the colour and text shown before.
    if (!look)
        return;
    // The order is bound to the text numbers of linkStateLook(): 0 connected, 1 synchronizing, 2
    // disconnected.
    const QString texts[] = {tr("Sync State: Connected"), tr("Sync State: Synchronizing..."),
                             tr("Sync State: Disconnected")};
    mLinkIndicator->setBrush(QBrush(look->colour, Qt::SolidPattern));
    mLinkLabel->setText(texts[look->text]);
}

void StatusWidget::updateMonitoring(const Tebik::MonitoringData &data)
{
    if (!data.hasEntry(statusWidgetStatusEntry))
        return;
    // Counts groups, not bits. Bits 6 and 7 together are one group and read "Protected"; bits 6
    // and 13 are two groups and read "Warning". With none set the word stays "OK".
    int active = 0;
    const char *word = QT_TR_NOOP("OK");
    for (const StatusBitGroup &group : statusBitGroups) {
        if (isStatusGroupActive(data, group)) {
            ++active;
            word = group.word;
        }
    }
    if (active >= 2)
        word = QT_TR_NOOP("Warning");
    mSystemStateLabel->setText(tr("System State: %1").arg(tr(word)));
    // The label is flagged for any active group, whereas the LED below changes colour for the
    // protection group alone.
    Tebik::setStyleFlag(mSystemStateLabel, "isAlert", active > 0);

    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    const bool protectedNow = isStatusGroupActive(data, statusBitGroups[0]);
    mSystemStateIndicator->setBrush(
        QBrush(protectedNow ? style->semiAlertFontColor() : style->linkIndicatorInSync(), Qt::SolidPattern));
    // Reached only for data with a status entry; the dialog itself ignores the call while it is
    // hidden.
    mDialog->updateMonitoring(data);
}

void StatusWidget::showDetails()
{
    Tebik::showAndActivate(mDialog);
}

} // namespace ZlineCon
