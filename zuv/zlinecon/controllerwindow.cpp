#include "zuv/zlinecon/controllerwindow.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/da/daglobaladdressschemer.h"
#include "tebik/binpreset/da/mutestates.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/protocol/v2/channelinputlevels.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebil/cus/devicewatcher.h"
#include "tebil/devices/presetprovidersma2.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/zlinecon/channel/actionmanager.h"
#include "zuv/zlinecon/wizard/addchannelwizard.h"
#include "zuv/zlinecon/channel/tablogicalchannel.h"
#include "zuv/zlinecon/dashboard/tabmain.h"
#include "zuv/zlinecon/channel/windowchanneldialogs.h"
#include "zuv/zlinecon/channel/yurelcusconconnector.h"
#include "zuv/zlinecon/yurelglassoverlay.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QDebug>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ZlineCon {

namespace {

const QString WindowDeviceTag = QStringLiteral("device");
const QString WindowInputTag = QStringLiteral("input");
const QString WindowNameTag = QStringLiteral("name");
//! How long the status bar keeps a notice about a new channel.
constexpr int NoticeMs = 15000;

ControllerWindow::DecorationMaker &decorationMaker()
{
    static ControllerWindow::DecorationMaker maker;
    return maker;
}

QPushButton *makeCornerButton(const QString &text, const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(Tebik::themedIcon(icon, 5), text, parent);
    button->setProperty("ziz4_style", QStringLiteral("text"));
    button->setProperty("large", true);
    return button;
}

} // namespace

ChannelPage::ChannelPage(const Tebik::TIAddr &channel, QWidget *parent)
    : QWidget(parent)
    , mChannel(channel)
{
}

bool ChannelPage::event(QEvent *event)
{
    // Behind the page in front, this page is not laid out: what it gets while hidden (the device's channel
    // data, its meters and EQ bands) leaves its inner layouts' minimum as it was and tells the tabs nothing,
    // and the window grew the first time the user opened the page. Laid out here, the page's minimum reaches
    // the window while another page is in front.
    if (event->type() == QEvent::LayoutRequest && isHidden() && layout()) {
        layout()->activate();
        if (QWidget *stack = parentWidget())
            stack->updateGeometry();
    }
    return QWidget::event(event);
}

void ChannelPage::updateMonitoring(const Tebik::MonitoringData &data, double levelDb)
{
    Q_UNUSED(data)
    Q_UNUSED(levelDb)
}

int ChannelPage::widthFeeding(int outputs) const
{
    Q_UNUSED(outputs)
    return sizeHint().width();
}

void ControllerWindow::setDecorationMaker(DecorationMaker maker)
{
    decorationMaker() = std::move(maker);
}

ControllerWindow::ControllerWindow(const Tebik::DeviceConfigRepo *repository, Tebil::SyncManagerAmp2 *syncManager,
                                   QAction *deviceTableAction, Zuv::Sui::AbstractConWindowFactory *factory,
                                   Tebil::Cus::Manager *cusManager, Tebil::SpeakerLibraryModel *speakerLibraryModel,
                                   QWidget *parent)
    : AbstractControllerWindow(parent)
    , mTabs(new QTabWidget(this))
    , mSyncManager(syncManager)
    , mLivePreset(syncManager->preset())
    , mDevice(syncManager->device())
    , mRepository(repository)
    , mFactory(factory)
    , mFacade(std::make_shared<Tebil::DsdDddFacadeSma2>(syncManager, speakerLibraryModel))
    , mChannelDialogs(std::make_unique<WindowChannelDialogs>())
    , mActionManager(new ActionManager(syncManager, repository, mFacade->presetListModel(),
                                       mFacade->speakerLibrary(), this))
    , mAddChannelButton(makeCornerButton(tr("Add channel"), QStringLiteral("circle-add"), this))
    , mLoadButton(makeCornerButton(tr("Load from file"), QStringLiteral("document-empty"), this))
{
    mActionManager->setChannelDialogs(mChannelDialogs.get());
    qDebug().noquote() << "Opening Controller for" << mDevice->name() << "("
                       << Tebik::deviceTypeIdOf(mDevice).toString() << ")...";

    mWatcher = std::make_unique<Tebil::Cus::DeviceWatcher>(cusManager, mDevice);
    mConnector = new YurelCusConConnector(mWatcher.get(), mLivePreset, this);
    if (const DecorationMaker &maker = decorationMaker())
        mDecorations = maker({mLivePreset, mSyncManager, mRepository, deviceTableAction, this});
    mDashboard = new TabMain(mLivePreset, mSyncManager, mConnector, mActionManager, this);

    auto *corner = new QWidget(this);
    auto *cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 0, 0);
    cornerLayout->addWidget(mAddChannelButton);
    cornerLayout->addWidget(mLoadButton);
    mTabs->setCornerWidget(corner, Qt::TopRightCorner);

    mOverlay = new YurelGlassOverlay(mDevice, mSyncManager, this);
    updateTitle();
    updateMinimumSize();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    const int margin = Tebik::UiScale::px(6);
    layout->setContentsMargins(margin, margin, margin, margin);
    if (mDecorations.toolbar)
        layout->addWidget(mDecorations.toolbar);
    layout->addWidget(mTabs, 1);
    setCentralWidget(central);

    const int slots = mLivePreset->description()->maxChildren(WindowDeviceTag, WindowInputTag);
    mShowPhaseAction = new QAction(tr("Show Phase"), this);
    mShowPhaseAction->setCheckable(true);
    for (int j = 0; j < slots; ++j) {
        auto *tab = new TabLogicalChannel(mLivePreset, mSyncManager, mWatcher.get(), mConnector, mRepository,
                                          mShowPhaseAction, mActionManager, Tebik::deviceInputAddr(j), this);
        connect(tab, &ChannelPage::inputSettingsRequested, this, &ControllerWindow::openInputSettings);
        connect(tab, &ChannelPage::outputSettingsRequested, this, &ControllerWindow::openOutputSettings);
        connect(tab, &ChannelPage::changeSpeakerPresetRequested, this, &ControllerWindow::changeSpeakerPreset);
        tab->hide();
        mChannelTabs.append(tab);
    }

    mTabs->addTab(mDashboard, tr("Dashboard"));
    mTabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mTabs->tabBar(), &QWidget::customContextMenuRequested, this, &ControllerWindow::showTabContextMenu);
    connect(mDashboard, &TabMain::openTabRequested, this, &ControllerWindow::openTab);
    connect(mDashboard, &TabMain::inputSettingsRequested, this, &ControllerWindow::openInputSettings);
    connect(mDashboard, &TabMain::outputSettingsRequested, this, &ControllerWindow::openOutputSettings);
    connect(mDashboard, &TabMain::changeSpeakerPresetRequested, this, &ControllerWindow::changeSpeakerPreset);
    mNotice = new QLabel(this);
    mNotice->setObjectName(QStringLiteral("channelNotice"));
    mNotice->setProperty("ziz4_style", QStringLiteral("hinted"));
    mNotice->hide();
    mNoticeTimer = new QTimer(this);
    mNoticeTimer->setSingleShot(true);
    mNoticeTimer->setInterval(NoticeMs);
    connect(mNoticeTimer, &QTimer::timeout, mNotice, [this] {
        mNotice->clear();
        mNotice->hide();
    });
    // A widget of its own: the status widget takes the whole bar, so a temporary message would hide under it.
    statusBar()->addWidget(mNotice);
    // The messages that parts of the window give the bar ("The user preset ... is overwritten.") go there too.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString &message) {
        if (message.isEmpty())
            return;
        showNotice(message);
        statusBar()->clearMessage();
    });
    if (mDecorations.statusWidget)
        statusBar()->addPermanentWidget(mDecorations.statusWidget, 1);
    connect(mActionManager, &ActionManager::channelStartsMuted, this, &ControllerWindow::announceIfMuted);

    connect(mAddChannelButton, &QPushButton::clicked, this, &ControllerWindow::addChannel);
    connect(mLoadButton, &QPushButton::clicked, this, &ControllerWindow::loadChannelFromFile);
    connect(mDevice, &Tebik::Device::deviceDataChanged, this, &ControllerWindow::updateTitle);
    if (Tebik::PresetListSyncer *syncer = mDevice->presetListSyncer()) {
        connect(syncer, &Tebik::PresetListSyncer::activePresetReferenceChanged, this, &ControllerWindow::updateTitle);
        connect(syncer, &Tebik::PresetListSyncer::retrievedPresetList, this, &ControllerWindow::updateTitle);
    }
    connect(mLivePreset, &Tebik::DPreset::presetChanged, this, &ControllerWindow::syncChannelTabs);
    connect(mLivePreset, &Tebik::DPreset::structureChanged, this, [this](const Tebik::TIAddr &parentAddress) {
        if (!parentAddress.isEmpty() && parentAddress.last().tag == WindowDeviceTag)
            syncChannelTabs();
    });
    connect(mLivePreset, &Tebik::DPreset::valueChanged, this, [this](const Tebik::TIAddr &address) {
        if (!address.isEmpty() && address.last().tag == WindowNameTag && address.containsTag(WindowInputTag))
            updateTabTexts();
    });
    connect(mDevice, &Tebik::Device::receivedMonitoringData, this,
            [this](Tebik::Device *, const Tebik::MonitoringData &data, int) { onMonitoringData(data); });

    setFocusPolicy(Qt::ClickFocus);
    syncChannelTabs();
}

ControllerWindow::~ControllerWindow()
{
    // The window's children use the connector and the watcher; they go first.
    mCategoryHold = Tebil::SyncCategoryHold();
    delete mOverlay;
    qDeleteAll(mChannelTabs);
    mChannelTabs.clear();
    delete mTabs;
    delete mConnector;
}

void ControllerWindow::updateTitle()
{
    setWindowTitle(controllerWindowTitle(mDevice));
}

ChannelPage *ControllerWindow::channelTabAt(int index) const
{
    if (index < 1 || index >= mTabs->count())
        return nullptr;
    return qobject_cast<ChannelPage *>(mTabs->widget(index));
}

void ControllerWindow::syncChannelTabs()
{
    if (!mLivePreset)
        return;
    const int count = mLivePreset->childCount(Tebik::TIAddr{WindowDeviceTag}, WindowInputTag);
    const QList<Tebik::TIAddr> unused = Tebil::Amp2::matchingPresetAddresses(mLivePreset);
    int position = 1;
    int inUse = 0;
    for (int i = 0; i < count; ++i) {
        const Tebik::TIAddr channel = Tebik::deviceInputAddr(i);
        ChannelPage *current = channelTabAt(position);
        const bool isThisChannel = current && current->channelAddress() == channel;
        if (unused.contains(channel)) {
            if (isThisChannel) {
                current->hide();
                mTabs->removeTab(position);
            }
            continue;
        }
        ++inUse;
        if (!isThisChannel) {
            // A preset may hold more channels than its description allows; those get no tab.
            if (i >= mChannelTabs.size())
                continue;
            ChannelPage *tab = mChannelTabs.at(i);
            tab->setVisible(true);
            mTabs->insertTab(position, tab, QString());
        }
        ++position;
    }
    while (mTabs->count() > std::min(inUse, int(mChannelTabs.size())) + 1) {
        const int last = mTabs->count() - 1;
        mTabs->widget(last)->hide();
        mTabs->removeTab(last);
    }
    if (mTabs->count() > 1)
        reserveChannelPageRoom(false);
    // A new channel needs an output of its own; the buttons say so rather than offer what cannot be done.
    const QString full = Tebil::Amp2::noFreeOutputReason(*mLivePreset);
    for (QPushButton *button : {mAddChannelButton, mLoadButton}) {
        button->setEnabled(full.isEmpty());
        button->setToolTip(full);
    }
    updateTabTexts();
}

void ControllerWindow::updateTabTexts()
{
    for (int i = 1; i < mTabs->count(); ++i) {
        if (const ChannelPage *tab = channelTabAt(i))
            mTabs->setTabText(i, Tebil::channelDisplayName(mLivePreset, tab->channelAddress(), true));
    }
}

void ControllerWindow::onMonitoringData(const Tebik::MonitoringData &data)
{
    mLevelHistory.append(data.inputLevels(), mSyncManager->monitoringInterval());
    const QList<float> held = heldPeakLevels(mLevelHistory);
    if (mDashboard->isVisibleTo(this))
        mDashboard->updateMonitoring(data, held);
    const Tebik::DeviceSpecMini typeId = Tebik::deviceTypeIdOf(mDevice);
    for (ChannelPage *tab : qAsConst(mChannelTabs)) {
        if (tab->isVisibleTo(this))
            tab->updateMonitoring(data, Tebil::channelInputLevel(held, data, tab->channelAddress(), typeId));
    }
    if (mDecorations.showMonitoring)
        mDecorations.showMonitoring(data);
}

void ControllerWindow::updateMinimumSize()
{
    // An explicit minimum overrides the layout's: set alone, the design's size would let the
    // window squeeze its editors (and clip their texts) wherever fonts need more room.
    QSize smallest = Tebik::UiScale::size(QSize(870, 600));
    if (layout())
        smallest = smallest.expandedTo(layout()->minimumSize());
    setMinimumSize(smallest);
}

void ControllerWindow::reserveChannelPageRoom(bool reserve)
{
    int width = 0;
    if (reserve) {
        // The pages' sizes with the window's style sheet.
        ensurePolished();
        // A channel feeds at most every amplifier channel of the device; its live preset, which tells how many
        // outputs it has, comes later.
        const int outputs = DAGlobalBin::AddressSchemer::maxAmps(Tebik::deviceTypeIdOf(mDevice));
        for (const ChannelPage *page : qAsConst(mChannelTabs))
            width = std::max(width, page->widthFeeding(outputs));
    } else if (mDashboard->minimumWidth() == 0) {
        return;
    }
    // Held by the page in front, the room reaches the window through the tabs as a channel page's would.
    mDashboard->setMinimumWidth(width);
    mTabs->updateGeometry();
    centralWidget()->updateGeometry();
    updateMinimumSize();
}

void ControllerWindow::setVisible(bool visible)
{
    // The channel pages fill once the device's live preset has come, mostly after the window first showed: the
    // window opens as wide as a channel page can need on this device, so that the pages that come never widen it
    // under the user (it jumped wider a moment after it opened, or when a channel page was opened). Where the live
    // preset was there before (the array designer holds the device of its scenario), the pages came unshown: what
    // they fit to their texts as they first show is still to come, and only the room holds them.
    if (visible && !mChannelRoomReserved) {
        mChannelRoomReserved = true;
        reserveChannelPageRoom(true);
    }
    AbstractControllerWindow::setVisible(visible);
}

bool ControllerWindow::event(QEvent *event)
{
    const bool handled = Zuv::Sui::AbstractControllerWindow::event(event);
    if (event->type() == QEvent::LayoutRequest)
        updateMinimumSize();
    return handled;
}

void ControllerWindow::showEvent(QShowEvent *event)
{
    mCategoryHold = Tebil::SyncCategoryHold(
        {Tebil::SyncCategory::XoverPresetList, Tebil::SyncCategory::Preset, Tebil::SyncCategory::Monitoring},
        mSyncManager);
    AbstractControllerWindow::showEvent(event);
}

void ControllerWindow::hideEvent(QHideEvent *event)
{
    mCategoryHold = Tebil::SyncCategoryHold();
    AbstractControllerWindow::hideEvent(event);
}

void ControllerWindow::makeCurrentAfterAdding(const Tebik::TIAddr &channel)
{
    // The new channel's tab sits at its index + 1 while the channels in use have no gaps.
    if (!channel.isEmpty() && mTabs->currentIndex() != 0)
        mTabs->setCurrentIndex(channel.last().index + 1);
}

void ControllerWindow::addChannel()
{
    auto *wizard = new AddChannelWizardDirect(mSyncManager, NewChannel{}, mFacade, mRepository, this);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    connect(wizard, &QDialog::accepted, this, [this, wizard] {
        announceIfMuted(wizard->channelAddress());
        makeCurrentAfterAdding(wizard->channelAddress());
    });
    wizard->open();
}

void ControllerWindow::changeSpeakerPreset(const Tebik::TIAddr &channel)
{
    auto *wizard = new AddChannelWizardDirect(mSyncManager, ExistingChannel{channel}, mFacade, mRepository, this);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    connect(wizard, &QDialog::accepted, this, [this, wizard] { announceIfMuted(wizard->channelAddress()); });
    wizard->open();
}

void ControllerWindow::loadChannelFromFile()
{
    const std::pair<std::unique_ptr<Tebik::DPreset>, QString> loaded = mActionManager->chooseChannelPresetFile();
    if (!loaded.first)
        return;
    makeCurrentAfterAdding(mActionManager->addChannelFromPreset(*loaded.first));
}

void ControllerWindow::announceIfMuted(const Tebik::TIAddr &channel)
{
    if (channel.isEmpty() || !mLivePreset || !mLivePreset->contains(channel))
        return;
    const Tebil::Amp2::MuteStates mutes = Tebil::Amp2::MuteStates::fromPreset(*mLivePreset, channel);
    if (mutes.outputMutes().isEmpty() || !mutes.areAllOutputsMuted())
        return;
    const QString name = mLivePreset->value(channel.child(QStringLiteral("name"), 0)).toString();
    // Short enough to read whole beside the status widget in a window of the smallest width.
    showNotice(tr("Channel \"%1\" starts muted.").arg(name));
}

void ControllerWindow::showNotice(const QString &text)
{
    mNotice->setText(text);
    mNotice->show();
    mNoticeTimer->start();
}

std::unique_ptr<QMenu> ControllerWindow::tabContextMenu(const QPoint &position)
{
    const ChannelPage *tab = channelTabAt(mTabs->tabBar()->tabAt(position));
    if (!tab)
        return nullptr;
    qDebug().noquote() << "Tab ctx req @" << position << tab->channelAddress().toString();
    auto menu = std::make_unique<QMenu>(this);
    menu->addActions(mActionManager->actionsFor(tab->channelAddress()));
    return menu;
}

void ControllerWindow::showTabContextMenu(const QPoint &position)
{
    if (const std::unique_ptr<QMenu> menu = tabContextMenu(position))
        menu->exec(mTabs->tabBar()->mapToGlobal(position));
}

void ControllerWindow::openTab(const Tebik::TIAddr &channel)
{
    for (int i = 1; i < mTabs->count(); ++i) {
        const ChannelPage *tab = channelTabAt(i);
        if (tab && tab->channelAddress() == channel) {
            mTabs->setCurrentIndex(i);
            return;
        }
    }
}

void ControllerWindow::openInputSettings()
{
    if (mFactory)
        mFactory->openInputSettings(std::make_unique<Tebil::PresetProviderSma2>(mSyncManager), this);
}

void ControllerWindow::openOutputSettings()
{
    if (mFactory)
        mFactory->openOutputSettings(std::make_unique<Tebil::PresetProviderSma2>(mSyncManager),
                                     mSyncManager->xoverPresetInfoList(), this);
}

} // namespace ZlineCon
