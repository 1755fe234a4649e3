/*
 * Builds and refills a scrollable settings page around one working preset, leaving the content of
 * the output pages to virtual hooks. The constructor sets up the frame, init() has the hooks build
 * a fixed set of output pages, and refresh() decides which of them are in use. Edits go into the
 * preset and come back through its signals: a changed preset or a structure change directly under
 * the device leads to refresh(), a single value at most to updatePageStates(). Throughout, the
 * index of a tab or box is the index of its output. The copy menu edits a copy of another preset
 * and then stores it through the list model.
 */
#include "zuv/designer/abstractconfigurationwidget.h"

#include "zuv/designer/channeldialogs.h"
#include "zuv/designer/configurationglassoverlay.h"
#include "zuv/designer/plusminuswidget.h"

#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/designer/presetmanager.h"
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/outputlayout.h"
#include "tebil/devpresets/rules/outputstructure.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/util/exception.h"
#include "tebik/widgets/prompt.h"

#include <QAction>
#include <QDebug>
#include <QEvent>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kConfigOutput = QStringLiteral("output");
//! The crossover type whose FIRs are phase-matched across all outputs.
constexpr int kAutoLcpmXoverType = 5;
//! The configuration type whose presets keep their own output map.
constexpr int kOutputMapConfigType = 2000;

} // namespace

// Only the frame is made here. The pages wait for init(), because a virtual call from this
// constructor would not reach the derived class and buildOutputPage() is pure virtual.
// mPresetAlive is initialised from mPreset, so mPreset must stay declared before it.
AbstractConfigurationWidget::AbstractConfigurationWidget(PresetManager *presetManager, bool withOutputTabs,
                                                         bool withOverlay, QWidget *parent)
    : QWidget(parent)
    , mScrollArea(new QScrollArea(this))
    , mCopyButton(new QPushButton(this))
    , mCopyMenu(new QMenu(this))
    , mPreset(presetManager->workingPreset())
    , mPresetAlive(mPreset)
    , mPresetManager(presetManager)
{
    mScrollArea->setWidgetResizable(true);
    // Without a horizontal bar, content wider than the viewport could not be scrolled to, so
    // eventFilter() pins the content to the viewport's width.
    mScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    if (withOutputTabs) {
        mTabWidget = new QTabWidget(this);
        mPlusMinus = new PlusMinusWidget(mTabWidget);
    }
    // Created after the scroll area and the copy button: in Qt a later sibling lies on top, which
    // lets the overlay cover both.
    if (withOverlay)
        mOverlay = new ConfigurationGlassOverlay(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mScrollArea);
    layout->addWidget(mCopyButton);

    mScrollArea->installEventFilter(this);
    // The viewport narrows without the area resizing when the vertical scroll bar appears
    // (content grown, or the overlay lifted): the content must follow it or be cut at the right.
    mScrollArea->viewport()->installEventFilter(this);
    auto *content = new QWidget(mScrollArea);
    mPagesLayout = new QVBoxLayout(content);
    mScrollArea->setWidget(content);

    if (mTabWidget) {
        mTabWidget->setCornerWidget(mPlusMinus, Qt::TopRightCorner);
        connect(mPlusMinus, &PlusMinusWidget::plusClicked, this, &AbstractConfigurationWidget::addOutput);
        connect(mPlusMinus, &PlusMinusWidget::minusClicked, this, &AbstractConfigurationWidget::removeOutput);
        // Forwarded signal to signal, so listeners also hear the changes refresh() causes, such as
        // -1 to 0 when the first tab goes in.
        connect(mTabWidget, &QTabWidget::currentChanged, this, &AbstractConfigurationWidget::currentOutputTabChanged);
    }
    if (mOverlay)
        connect(mOverlay, &ConfigurationGlassOverlay::unblockedByUser, this,
                &AbstractConfigurationWidget::onUnblockedByUser);
    connect(mCopyMenu, &QMenu::aboutToShow, this, &AbstractConfigurationWidget::fillCopyMenu);
}

// mPresetAlive turns null when the preset is destroyed first, whereas mPreset would then dangle.
// The disconnect drops every connection from the preset to this object, those made by derived
// classes included.
AbstractConfigurationWidget::~AbstractConfigurationWidget()
{
    // A page closed as a window with an edit still open writes that edit into the preset from the toolkit's own
    // teardown, when only the widget part of the page is left: the page hears no more of its preset by then.
    if (mPresetAlive)
        disconnect(mPresetAlive, nullptr, this, nullptr);
}

void AbstractConfigurationWidget::init()
{
    if (QWidget *header = createHeaderWidget())
        mPagesLayout->addWidget(header);
    if (mTabWidget) {
        qDebug() << "Init tab widget..";
        mPagesLayout->addWidget(mTabWidget);
    }
    for (int i = 0; i < maxOutputPages; ++i) {
        QWidget *page;
        if (mTabWidget) {
            page = new QWidget(mTabWidget);
            // Hidden explicitly, as a child of the tab widget that is not yet a tab would
            // otherwise be shown on top of it together with its parent.
            page->hide();
        } else {
            page = new QGroupBox(outputName(i), mScrollArea->widget());
        }
        buildOutputPage(page, i);
        mOutputPages.append(page);
        if (!mTabWidget)
            mPagesLayout->addWidget(page);
    }
    if (QWidget *footer = createFooterWidget())
        mPagesLayout->addWidget(footer);
    mPagesLayout->addStretch();

    mCopyButton->setText(copyButtonText());
    mCopyButton->setMenu(mCopyMenu);

    // Runs with all pages built but before the first refresh(), so whatever a tab prepares here is
    // in place when its pages are filled.
    afterInit();

    connect(mPreset, &Tebik::DPreset::presetChanged, this, &AbstractConfigurationWidget::refresh);
    // Queued, so the refresh waits until control is back in the event loop. insertOutputAfter()
    // and removeOutput() change the tree in several steps, and a direct call would refill the
    // pages between two of them.
    connect(
        mPreset, &Tebik::DPreset::structureChanged, this,
        [this](const Tebik::TIAddr &parent) { onStructureChanged(parent); }, Qt::QueuedConnection);
    connect(mPreset, &Tebik::DPreset::valueChanged, this, &AbstractConfigurationWidget::onValueChanged);

    refresh();
}

// Brings the whole tab in line with the preset: block state first, then the pages in use, the
// pages not in use, the plus and minus buttons, and last the page states. It can be repeated at
// will, since it compares against the tabs already there.
void AbstractConfigurationWidget::refresh()
{
    const int reason = blockReason();
    if (reason != 0) {
        showBlocked(reason);
    } else if (mOverlay) {
        hideOverlay();
    }

    const int n = qMin(Tebik::deviceOutputCount(*mPreset), maxOutputPages);
    for (int i = 0; i < n; ++i) {
        updateOutputPage(i);
        if (mTabWidget) {
            // Going upwards, a missing tab is appended exactly at position i, which keeps tab
            // index and output index equal.
            if (i >= mTabWidget->count())
                mTabWidget->addTab(mOutputPages.at(i), outputName(i));
        } else if (mShowGroupPages) {
            mOutputPages.at(i)->show();
        }
    }
    // Downwards, so that removing a tab does not shift the ones still to be checked. Going from 4
    // outputs to 2, i = 5 and 4 find no tab, then tabs 3 and 2 are removed. The page widgets
    // survive removeTab() and are added again when the outputs return.
    for (int i = maxOutputPages - 1; i >= n; --i) {
        outputPageUnused(i);
        if (mTabWidget) {
            if (i < mTabWidget->count())
                mTabWidget->removeTab(i);
        } else {
            mOutputPages.at(i)->hide();
        }
    }

    if (mPlusMinus) {
        const Tebik::AmplifierCharacteristic *amplifier = Tebil::amplifierCharacteristic(*mPreset);
        const bool visible = amplifier && amplifier->hasSinglePowerTable();
        mPlusMinus->setVisible(visible);
        if (visible) {
            // Both limits count: with 8 outputs allowed, plus goes grey at the 6 pages there are;
            // with 4 allowed, it goes grey at 4.
            mPlusMinus->setPlusEnabled(n < qMin(Tebil::maxOutputCount(*mPreset), maxOutputPages));
            mPlusMinus->setMinusEnabled(mPreset->deviceItem()->canRemoveChild(kConfigOutput));
        }
    }

    afterRefresh();
    updatePageStates();
}

// Lighter than refresh(): it updates names and availability without refilling any page. A
// switched-off output gets a disabled tab, but in the group box layout its box disappears
// altogether.
void AbstractConfigurationWidget::updatePageStates()
{
    const int n = qMin(Tebik::deviceOutputCount(*mPreset), maxOutputPages);
    for (int i = 0; i < n; ++i) {
        const QString name = outputName(i);
        bool enabled = true;
        if (disablesOffOutputs() && Tebil::isOutputInputOff(*mPreset, i))
            enabled = false;
        else if (disablesVirtualOutputs() && !Tebil::isPhysicalOutput(*mPreset, i))
            enabled = false;

        if (mTabWidget) {
            // A value can change before the queued refresh() has added the tab of a new output, so
            // the tab may not exist yet.
            if (i < mTabWidget->count()) {
                mTabWidget->setTabText(i, name);
                mTabWidget->setTabEnabled(i, enabled);
            }
        } else {
            // The cast holds because init() creates QGroupBox pages whenever there is no tab
            // widget.
            auto *box = static_cast<QGroupBox *>(mOutputPages.at(i));
            box->setTitle(name);
            box->setVisible(enabled && mShowGroupPages);
        }
    }
    afterPageStatesUpdated();
}

// A tab widget that holds no tabs also gives -1, so callers have to check for a negative index in
// either layout.
int AbstractConfigurationWidget::currentOutputIndex() const
{
    return mTabWidget ? mTabWidget->currentIndex() : -1;
}

void AbstractConfigurationWidget::setCurrentOutputIndex(int index)
{
    if (mTabWidget)
        mTabWidget->setCurrentIndex(index);
}

const Tebik::DeviceConfigRepo *AbstractConfigurationWidget::configRepo() const
{
    return mPresetManager->configRepo();
}

QWidget *AbstractConfigurationWidget::createHeaderWidget()
{
    return nullptr;
}

QWidget *AbstractConfigurationWidget::createFooterWidget()
{
    return nullptr;
}

// Called by each refresh() for each index without an output, even if that page was never used, so
// an override must stand being repeated.
void AbstractConfigurationWidget::outputPageUnused(int)
{
}

// Called by refresh() after the pages are updated and before updatePageStates(), which can
// therefore still override visibility set here.
void AbstractConfigurationWidget::afterRefresh()
{
}

void AbstractConfigurationWidget::afterInit()
{
}

void AbstractConfigurationWidget::recomputeFirRequested()
{
}

// Called at the end of updatePageStates(), thus more often than afterRefresh(): a change of one
// output's input type is enough.
void AbstractConfigurationWidget::afterPageStatesUpdated()
{
}

int AbstractConfigurationWidget::blockReason() const
{
    return 0;
}

bool AbstractConfigurationWidget::disablesVirtualOutputs() const
{
    return false;
}

bool AbstractConfigurationWidget::disablesOffOutputs() const
{
    return true;
}

// A null target is refused, which leaves its entry in the copy menu disabled.
bool AbstractConfigurationWidget::canCopyTo(const Tebik::DPreset *target) const
{
    return target && Tebik::deviceOutputCount(*target) == Tebik::deviceOutputCount(*mPreset);
}

void AbstractConfigurationWidget::copyWherePossible(Tebik::DPreset *target, const QString &pattern,
                                                    bool subtrees) const
{
    const Tebik::TIBAList patterns = Tebik::TIBAList::fromString(pattern);
    try {
        if (subtrees)
            Tebik::copyMatchingSubtrees(*mPreset, *target, patterns);
        else
            Tebik::copyPresetValuesUnder(*mPreset, *target, patterns);
    } catch (const Tebik::ChildNotFoundError &e) {
        qWarning() << "Not copied:" << pattern << "has no place in the target:" << e.what();
    }
}

// The scroll bar is taken away with the overlay and returned only by hideOverlay(). A tab without
// an overlay would not get it back, which is why its blockReason() has to stay 0.
void AbstractConfigurationWidget::showBlocked(int reason)
{
    qDebug() << "Block because" << reason;
    mScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (mOverlay)
        mOverlay->showReason(reason);
}

void AbstractConfigurationWidget::hideOverlay()
{
    mScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mOverlay->hide();
}

void AbstractConfigurationWidget::unblockIfResolved()
{
    // isVisibleTo() asks whether the overlay would show if this page did, so a block is also
    // lifted while the page itself is hidden behind another.
    if (mOverlay && mOverlay->isVisibleTo(this) && blockReason() == 0)
        refresh();
}

// The request goes out first, so that the refresh() at the end judges the new state: if
// blockReason() is still not 0, the overlay comes straight back.
void AbstractConfigurationWidget::onUnblockedByUser()
{
    recomputeFirRequested();
    if (mOverlay)
        hideOverlay();
    refresh();
}

// Works on the page that is current at the time of the call, so it has to run again after a change
// of tab.
void AbstractConfigurationWidget::fitTabsToCurrentPage()
{
    if (!mTabWidget)
        return;
    // Grown past its page by the spare height of the tab, the pane shows an empty box below the page:
    // the stretch under it takes that height.
    mTabWidget->setSizePolicy(mTabWidget->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    // An ignored height keeps the taller hidden pages from stretching the tab widget. The current
    // page is excepted again right below, so the loop has to come first.
    for (int i = 0; i < mTabWidget->count(); ++i)
        mTabWidget->widget(i)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    if (QWidget *current = mTabWidget->currentWidget()) {
        current->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        current->resize(current->minimumSizeHint());
        current->adjustSize();
    }
}

// With Ctrl the output goes in right after the current one, without the dialog.
void AbstractConfigurationWidget::addOutput(Qt::KeyboardModifiers modifiers)
{
    if (Tebik::deviceOutputCount(*mPreset) >= maxOutputPages) {
        qWarning() << "No page for a further output: the tabs hold" << maxOutputPages << "outputs";
        return;
    }
    const Tebil::OutputLayout layout(*mPreset);
    const int current = currentOutputIndex();
    int position = -1;
    if (mTabWidget && current >= 0 && current < layout.totalOutputs())
        position = layout.physicalIndex(Tebik::deviceOutputAddr(current));
    // A current output that is not physical has no position, so the new one goes to the end: with
    // 3 physical outputs that is 2. With none it is -1, which means before the first.
    if (position < 0)
        position = layout.physicalCount() - 1;

    if (modifiers & Qt::ControlModifier) {
        insertOutputAfter(position);
        return;
    }
    Zuv::AddChannelDialog dialog(layout.physicalOutputNames(), position, this);
    if (Tebik::Prompt::instance().execDialog(dialog) == QDialog::Accepted)
        insertOutputAfter(dialog.checkedPosition());
}

// The input types and derived values are brought up to date after the insertion, since the new
// output has to be in the tree for them to take it into account.
void AbstractConfigurationWidget::insertOutputAfter(int p)
{
    qDebug() << "Adding output after index:" << p << "(" << Tebil::OutputLayout(*mPreset).physicalCount() + 1
             << "real outputs)";
    Tebil::insertPhysicalOutput(*mPreset, p);
    Tebil::refreshOutputInputTypes(*mPreset);
    Tebil::updateDerivedPresetValues(*mPreset);
    if (mPreset->configTypeId() == kOutputMapConfigType)
        Tebil::rebuildOutputMap(*mPreset);
}

void AbstractConfigurationWidget::removeOutput(Qt::KeyboardModifiers modifiers)
{
    const Tebil::OutputLayout layout(*mPreset);
    QStringList names;
    for (int i = 0; i < layout.totalOutputs(); ++i)
        names.append(layout.outputName(Tebik::deviceOutputAddr(i)));
    int index = mTabWidget ? mTabWidget->currentIndex() : layout.totalOutputs() - 1;
    const int xover = Tebik::presetXoverType(mPreset);

    bool freeze = false;
    // Ctrl skips the dialog, except with the phase-matched crossover type, where the user still
    // has to decide about freezing.
    if (!(modifiers & Qt::ControlModifier) || xover == kAutoLcpmXoverType) {
        Zuv::RemoveChannelDialog dialog(names, index, xover == kAutoLcpmXoverType, this);
        if (Tebik::Prompt::instance().execDialog(dialog) != QDialog::Accepted)
            return;
        index = dialog.checkedOutput();
        freeze = dialog.shouldFreeze();
    }
    Tebik::TreeItem *device = mPreset->deviceItem();
    // Checked against the tree as it is after the dialog. It also catches the -1 of a tab widget
    // without tabs, and nothing has been changed up to here.
    if (index < 0 || index >= device->childCount(kConfigOutput))
        return;

    qDebug() << "Removing output:" << index << device->childCount(kConfigOutput) - 1
             << "outputs left, shouldFreeze=" << freeze;
    // Done while the output to be removed is still in the tree.
    if (freeze)
        Tebil::switchToCustomCrossover(*mPreset);
    device->removeChild(device->child(kConfigOutput, index));
    Tebil::refreshOutputInputTypes(*mPreset);
    if (mPreset->configTypeId() == kOutputMapConfigType)
        Tebil::rebuildOutputMap(*mPreset);
}

// The layout is built anew on each call, so the name follows the current structure.
QString AbstractConfigurationWidget::outputName(int output) const
{
    return Tebil::OutputLayout(*mPreset).outputName(Tebik::deviceOutputAddr(output));
}

// Only children of the device itself matter to the page set; an item added deeper, say below one
// output, does not refill everything.
void AbstractConfigurationWidget::onStructureChanged(const Tebik::TIAddr &parent)
{
    if (parent == Tebik::TIAddr{QStringLiteral("device")})
        refresh();
}

void AbstractConfigurationWidget::onValueChanged(const Tebik::TIAddr &addr)
{
    if (addr.isEmpty())
        return;
    const QString &tag = addr.last().tag;
    if (tag == QLatin1String("virtual")
        || (tag == QLatin1String("inputtype") && addr.containsTag(kConfigOutput)))
        updatePageStates();
}

// Rebuilt each time the menu opens, so names, rows and permissions are current. clear() deletes
// the old actions and their connections with them.
void AbstractConfigurationWidget::fillCopyMenu()
{
    mCopyMenu->clear();
    Tebil::HmxpPresetListSqlModel *list = mPresetManager->presetListModel();
    const Hmx::PresetAddr working = mPresetManager->workingPresetAddr();
    const int rows = qMin(list->rowCount(), list->presetCount());
    for (int r = 0; r < rows; ++r) {
        if (working == Hmx::PresetAddr{nullptr, r})
            continue;
        QAction *action = mCopyMenu->addAction(list->nameAt(r));
        action->setData(r);
        action->setEnabled(canCopyTo(list->parsedPreset(r)));
        connect(action, &QAction::triggered, this, [this, r] { copyToRow(r); });
    }
    // An empty menu opens as nothing at all under the button: the click would seem to do nothing.
    if (mCopyMenu->isEmpty())
        mCopyMenu->addAction(tr("No other preset in this project"))->setEnabled(false);
}

// The settings go into a copy taken from the list, and the stored preset changes only when
// setPreset() accepts it.
void AbstractConfigurationWidget::copyToRow(int row)
{
    qDebug() << "Copy requested for Preset" << row;
    Tebil::HmxpPresetListSqlModel *list = mPresetManager->presetListModel();
    std::unique_ptr<Tebik::DPreset> copy = list->presetAt(row, false);
    if (!copy)
        return;
    copyTo(copy.get());
    if (!list->setPreset(row, *copy)) {
        qCritical() << "Storing the copied settings into preset row" << row << "failed";
        Tebik::Prompt::instance().warning(this, tr("Copy failed"),
                                          tr("The settings could not be stored in \"%1\".").arg(list->nameAt(row)));
    }
}

void AbstractConfigurationWidget::resizeEvent(QResizeEvent *event)
{
    // The overlay is in no layout, so its size has to be kept equal to the page's by hand.
    if (mOverlay) {
        mOverlay->setFixedSize(size());
        mOverlay->move(0, 0);
    }
    QWidget::resizeEvent(event);
}

bool AbstractConfigurationWidget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool areaChanged = watched == mScrollArea
        && (type == QEvent::Resize || type == QEvent::Show || type == QEvent::PolishRequest
            || type == QEvent::LayoutRequest);
    const bool viewportResized = watched == mScrollArea->viewport() && type == QEvent::Resize;
    if (areaChanged || viewportResized) {
        if (QWidget *content = mScrollArea->widget())
            content->setFixedWidth(mScrollArea->viewport()->width());
    }
    // The events are only watched: passing them on lets the scroll area handle them as usual.
    return QWidget::eventFilter(watched, event);
}
