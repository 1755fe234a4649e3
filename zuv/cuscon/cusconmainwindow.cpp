/*
 * Builds the window of one controller: a sync lamp, the list of its devices, the tabs with its
 * controls, an overlay for unusable states and a connection column that can be folded out. The
 * controller's stateChanged signal drives lamp, tabs and overlay. Focus and tab changes choose the
 * control whose connections the column shows. The window subscribes to the controller's values for
 * its whole life, but holds the device sync only from show to hide.
 */
#include "zuv/cuscon/cusconmainwindow.h"

#include "zuv/cuscon/cusconconnectioninfocolumn.h"
#include "zuv/cuscon/cusconglassoverlay.h"
#include "zuv/cuscon/cusconuitabwidget.h"
#include "zuv/cuscon/detailsbutton.h"

#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/windowgeometry.h"
#include "tebil/cus/cusconwindowstates.h"
#include "tebil/cus/devicelistmodels.h"
#include "tebil/cus/devicesyncer.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>

namespace {

using Tebik::UiScale;

// Without a global style the result is an invalid QColor. The switch has no default branch; the
// meter background colour also serves as the fallback after it.
QColor ledColour(Tebil::Cus::SyncLedLook::Colour colour)
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    if (!style)
        return QColor();
    switch (colour) {
    case Tebil::Cus::SyncLedLook::Colour::InSync:
        return style->linkIndicatorInSync();
    case Tebil::Cus::SyncLedLook::Colour::Syncing:
        return style->linkIndicatorSyncing();
    case Tebil::Cus::SyncLedLook::Colour::OutOfSync:
        return style->linkIndicatorOutOfSync();
    case Tebil::Cus::SyncLedLook::Colour::MeterBackground:
        break;
    }
    return style->meterBackground();
}

} // namespace

// A null controller is allowed: the window is still built, but without a value subscription,
// device list or state connections.
CusConMainWindow::CusConMainWindow(Tebil::Cus::DeviceSyncer *cusCon, Tebil::DeviceManager *deviceManager,
                                   const Tebik::DeviceConfigRepo *repository, Tebil::Cus::Manager *cusManager,
                                   QWidget *parent)
    : Zuv::Sui::AbstractControllerWindow(parent)
    , mCusCon(cusCon)
    , mDeviceManager(deviceManager)
    , mOverlay(nullptr)
{
    if (cusCon) {
        cusCon->subscribeValues();
        // Remembers that this window has subscribed, so that the destructor gives back exactly one
        // subscription.
        mViewerRegistration = cusCon;
    }
    // Made before the form, yet it reads the state only at the end of the constructor, once the
    // connections are in place.
    mOverlay = new CusConGlassOverlay(cusCon, this);

    // The form.
    setObjectName(QStringLiteral("CusConMainWindow"));
    // Each controller comes back where the user left its window; the first time it opens at the size its
    // controls need (a slider's row is not lost in a window sized for an EQ).
    Tebik::keepWindowOnScreen(
        this, cusCon ? QStringLiteral("cusConWindowGeometry/%1").arg(QString::fromLatin1(cusCon->cusConId().toHex()))
                     : QString());
    setWindowTitle(tr("Custom Controller"));
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSizeConstraint(QLayout::SetMinAndMaxSize);
    auto *main = new QGridLayout;
    main->setObjectName(QStringLiteral("mainLayout"));
    main->setSizeConstraint(QLayout::SetMinAndMaxSize);
    main->setColumnStretch(2, 1);
    main->setColumnStretch(3, 1);
    auto *syncLabel = new QLabel(tr("Sync State"), central);
    syncLabel->setObjectName(QStringLiteral("label"));
    // The two headings share a line: only the grid's spacing apart, they read as one ("Sync State Controlled
    // Devices"). The lamp's heading keeps room of its own beside it; the window's least width grows by it.
    syncLabel->setContentsMargins(0, 0, UiScale::px(12), 0);
    auto *devicesLabel = new QLabel(tr("Controlled Devices"), central);
    devicesLabel->setObjectName(QStringLiteral("label_2"));
    mColourLabel = new QLabel(central);
    mColourLabel->setObjectName(QStringLiteral("colourLabel"));
    main->addWidget(syncLabel, 0, 0, 1, 2);
    main->addWidget(devicesLabel, 0, 2);
    main->addWidget(mColourLabel, 0, 3, Qt::AlignRight | Qt::AlignVCenter);
    mLed = new Tebik::LedIndicator(central);
    mLed->setObjectName(QStringLiteral("syncStateLed"));
    mLed->setMinimumSize(70, 60);
    mLed->setMaximumHeight(60);
    mDevicesDisplay = new QListView(central);
    mDevicesDisplay->setObjectName(QStringLiteral("devicesDisplay"));
    mDevicesDisplay->setFixedHeight(70);
    mDevicesDisplay->setSelectionMode(QAbstractItemView::NoSelection);
    mDevicesDisplay->setFlow(QListView::LeftToRight);
    mDevicesDisplay->setWrapping(true);
    mDevicesDisplay->setProperty("isWrapping", true);
    mDevicesDisplay->setResizeMode(QListView::Adjust);
    mDevicesDisplay->setSpacing(2);
    main->addWidget(mLed, 1, 0, 1, 2);
    main->addWidget(mDevicesDisplay, 1, 2, 1, 2);
    main->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Minimum), 2, 0);
    main->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Minimum), 2, 1);
    mEButton = new QPushButton(QStringLiteral("E"), central);
    mEButton->setObjectName(QStringLiteral("eButton"));
    mEButton->setVisible(false);
    mEButton->setToolTip(tr("Sends one divergent value to the first device, to try out the conflict handling"));
    main->addWidget(mEButton, 2, 2);
    mTabWidget = new CusConUI::TabWidget(central);
    mTabWidget->setObjectName(QStringLiteral("tabWidget"));
    main->addWidget(mTabWidget, 3, 0, 1, 4);
    grid->addLayout(main, 0, 0, 1, 2);
    mConnInfo = new CusConConnectionInfoColumn(central);
    mConnInfo->setObjectName(QStringLiteral("connInfoColumn"));
    grid->addWidget(mConnInfo, 0, 2);
    setCentralWidget(central);
    mTabWidget->setCusCon(cusCon, repository);

    mLed->setDiameter(QSize(60, 60));
    mLed->update();
    // A provisional offset; showEvent replaces it with the real position of the tabs.
    mOverlay->setTopOffset(100);

    // Points into the controller and is used only within the constructor. Title, swatch and
    // tooltip are set here once and do not follow later changes.
    const Tebik::CusConDefinition *definition = cusCon ? &cusCon->definition() : nullptr;
    setWindowTitle(tr("Custom Controller: %1").arg(definition ? definition->nameAsQString() : QString()));
    QPixmap swatch(22, 22);
    swatch.fill(definition ? definition->displayColour : QColor());
    mColourLabel->setPixmap(swatch);
    mColourLabel->setToolTip(
        tr("The colour of this custom controller, picked for it in the Custom Controller Creator: it tells this "
           "window from the windows of other controllers."));

    if (cusCon)
        mDevicesDisplay->setModel(new Tebil::Cus::DevicesContainedModel(cusCon, this));

    if (cusCon) {
        // Direct connections run in the order they are made, so the lamp changes first, then the
        // controls, then the overlay.
        connect(cusCon, &Tebil::Cus::DeviceSyncer::stateChanged, this, &CusConMainWindow::updateSyncState);
        connect(cusCon, &Tebil::Cus::DeviceSyncer::stateChanged, mTabWidget,
                &CusConUI::TabWidget::updateControlsEditable);
        connect(cusCon, &Tebil::Cus::DeviceSyncer::stateChanged, mOverlay, &CusConGlassOverlay::updateFromState);
        // The controller is half gone when it says so: the lamp is set without asking it.
        connect(cusCon, &QObject::destroyed, this, [this] { applyLedLook(Tebil::Cus::syncLedLook(nullptr)); });
    }
    // stateChanged reports only changes, so the state the controller already has must be fetched
    // once by hand.
    updateSyncState();
    // A window opened on a controller that is out of sync or in conflict is covered from the start.
    mOverlay->updateFromState();

    mDetails = new DetailsButton(mDevicesDisplay);
    connect(mDetails, &DetailsButton::toggled, this, &CusConMainWindow::onDetailsToggled);

    // This signal comes from the application for focus changes in any of its windows. The handler
    // asks for this window's own focus widget, so focus moving elsewhere does not pick a foreign
    // control.
    connect(qApp, &QApplication::focusChanged, this, [this] { followFocusedControl(); });
    connect(mTabWidget, &QTabWidget::currentChanged, this, [this] { followFocusedControl(); });

    mConnInfo->hide();

    auto *devices = new Tebil::Cus::DeviceSelectionModel(deviceManager, this);
    mConnInfo->setCusCon(cusCon, devices, cusManager);

    // A test action: one divergent value to the first device only.
    if (cusCon)
        connect(mEButton, &QPushButton::clicked, cusCon, &Tebil::Cus::DeviceSyncer::sabotage);
}

// Only shows or hides the test button; its click is connected in the constructor in either case.
void CusConMainWindow::setDeveloperMode(bool on)
{
    mEButton->setVisible(on);
}

CusConMainWindow::~CusConMainWindow()
{
    // Hiding in the QWidget destructor moves the focus; by then this is no
    // longer a window whose controls could be followed.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The tabs are destroyed later, by the QWidget destructor, and may emit currentChanged as
    // their pages go. By then the members used by followFocusedControl no longer exist.
    mTabWidget->disconnect(this);
    if (mViewerRegistration)
        mViewerRegistration->unsubscribeValues();
}

// Passes null once the controller is gone, which syncLedLook accepts as it does in the destroyed
// handler.
void CusConMainWindow::updateSyncState()
{
    applyLedLook(Tebil::Cus::syncLedLook(mCusCon.data()));
}

void CusConMainWindow::applyLedLook(const Tebil::Cus::SyncLedLook &look)
{
    using Kind = Tebil::Cus::SyncLedLook::Kind;
    switch (look.kind) {
    // Returns before the tooltip is set, so lamp and tooltip both stay as they were.
    case Kind::Unchanged:
        return;
    case Kind::Solid:
        mLed->setBrush(ledColour(look.colour));
        break;
    // The pulse runs between two fixed colours; look.colour plays no part in it.
    case Kind::Pulse:
        mLed->fade(ledColour(Tebil::Cus::SyncLedLook::Colour::OutOfSync),
                   ledColour(Tebil::Cus::SyncLedLook::Colour::InSync), 1000);
        break;
    case Kind::Split: {
        // The gradient spans the lamp's current width. At 100 pixels the first 45 have the look's
        // own colour, the next 10 blend, and from 55 on it is the out-of-sync colour. It is
        // computed when the look is applied, not on a later resize.
        QLinearGradient gradient(0.0, 0.0, mLed->width(), 0.0);
        gradient.setColorAt(0.0, ledColour(look.colour));
        gradient.setColorAt(0.45, ledColour(look.colour));
        gradient.setColorAt(0.55, ledColour(Tebil::Cus::SyncLedLook::Colour::OutOfSync));
        gradient.setColorAt(1.0, ledColour(Tebil::Cus::SyncLedLook::Colour::OutOfSync));
        mLed->setBrush(gradient);
        break;
    }
    }
    mLed->setToolTip(look.toolTip);
}

void CusConMainWindow::onDetailsToggled(bool checked)
{
    // Taken before the column appears or goes, because activating the layout and processing events
    // can already resize the window.
    QSize size = this->size();
    // A minimum width left on the window would keep it from shrinking back when the column is
    // hidden.
    setMinimumWidth(0);
    mConnInfo->setVisible(checked);
    // The layout's new minimum width must be known before the window is sized to it.
    centralWidget()->layout()->activate();
    QCoreApplication::processEvents();
    // The column takes the width it asks for, a whole heading's, and the grid's spacing beside it: a window at its
    // least width grows by both.
    const auto *grid = qobject_cast<QGridLayout *>(centralWidget()->layout());
    // With a hint of 240 and a spacing of 6 the room is 246: a window 700 wide grows to 946 and
    // returns to 700 when the column is folded in. A negative spacing counts as 0.
    const int room = mConnInfo->sizeHint().width() + (grid ? qMax(0, grid->horizontalSpacing()) : 0);
    size.rwidth() += checked ? room : -room;
    resize(size);
}

// Finds the control position through the dynamic property "ctlPos" and hands it to the column. If
// neither the page nor the focus chain has one, the column keeps showing the previous control.
void CusConMainWindow::followFocusedControl()
{
    QVariant pos;
    // A page that carries a position itself takes precedence: the loop below then does not run,
    // wherever the focus is.
    if (const QWidget *page = mTabWidget->currentWidget())
        pos = page->property("ctlPos");
    // Climbs from the focused widget to its ancestors, as focus often sits on an inner part. If a
    // line edit has no position but the control around it has 4, the result is 4.
    for (const QWidget *w = focusWidget(); !pos.isValid() && w; w = w->parentWidget())
        pos = w->property("ctlPos");
    if (pos.isValid())
        mConnInfo->setCtlPos(pos.toInt());
}

void CusConMainWindow::showEvent(QShowEvent *event)
{
    // Taken on every show and given back in hideEvent, so a hidden window holds no device sync.
    mTabWidget->holdDeviceSync(mDeviceManager);
    Zuv::Sui::AbstractControllerWindow::showEvent(event);
    // Measured on showing, since the height of the rows above the tabs depends on the layout. Tabs
    // starting at y 130 give an offset of 130, which leaves the lamp and device list above it.
    mOverlay->setTopOffset(mTabWidget->mapTo(this, QPoint(0, 0)).y());
}

void CusConMainWindow::hideEvent(QHideEvent *event)
{
    // Releases only the sync; the value subscription stays until the destructor, so the window can
    // be shown again without subscribing anew.
    mTabWidget->releaseDeviceSync();
    Zuv::Sui::AbstractControllerWindow::hideEvent(event);
}
