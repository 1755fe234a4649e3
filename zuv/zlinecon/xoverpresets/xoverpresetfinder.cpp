/*
 * Presents a three-level preset tree, product line, speaker, preset, as columns that are chosen
 * from left to right, with a details pane for the current choice. One sorted model feeds them: the
 * speaker and preset lists show it directly under a moving root index, and the two product line
 * lists see it through origin filters, so their indexes must be mapped before use elsewhere. A
 * selection in one column sets the root of the next and empties what lies beyond; then
 * refreshSelectionState updates details and actions and emits selectionChanged. Construct the
 * finder, then call setupViews before showing it.
 */
#include "zuv/zlinecon/xoverpresets/xoverpresetfinder.h"

#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/presetlibs/xoverpresetlistsortedmodel.h"
#include "tebil/zlinecon/xoverpresetfindertexts.h"
#include "tebil/zlinecon/xoverpresetoriginfiltermodel.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/monosvgiconengine.h"
#include "tebik/widgets/style/widgetresources.h"
#include "tebik/widgets/tables/twolineitemdelegate.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QSpacerItem>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace ZlineCon {

namespace {

const char *const finderColHeadStyle = "colhead";

// Stored as a dynamic property for style sheets to match. Qt does not restyle a polished widget
// when such a property changes, so a later change needs a repolish, as in refreshSelectionState.
void setFinderBlockPos(QWidget *widget, const char *position)
{
    widget->setProperty("blockPos", QString::fromLatin1(position));
}

void setFinderStyle(QWidget *widget, const char *style)
{
    widget->setProperty("ziz4_style", QString::fromLatin1(style));
}

QLabel *finderColumnHeading(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    setFinderStyle(label, finderColHeadStyle);
    // The columns' lists join without a gap: a heading as wide as its column would run into the next one and
    // read on with it as one title. Its room keeps it clear of the next, and its column wide enough for it.
    label->setContentsMargins(0, 0, label->fontMetrics().horizontalAdvance(QStringLiteral("MM")), 0);
    return label;
}

QListView *finderListView(const QString &name, QWidget *parent)
{
    auto *list = new QListView(parent);
    list->setObjectName(name);
    list->setProperty("inactive", false);
    return list;
}

void finderZeroMargins(QLayout *layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
}

} // namespace

// A resource that cannot be opened gives the engine an empty drawing instead of raising an error.
// Without a style instance the colour map stays empty.
QIcon alertCircleIcon()
{
    Tebik::initWidgetResources();
    QFile file(QStringLiteral(":/icons-svg/alert-circle.svg"));
    const QByteArray drawing = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    Tebik::MonoSvgIconEngine::ColourMap colours;
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        colours.insert(QIcon::Normal, style->semiAlertFontColor());
    return QIcon(new Tebik::MonoSvgIconEngine(drawing, QByteArray(), colours, {}));
}

// Order counts here: the models first, then the widgets, then setModel, then the connections. The
// delegates and the starting pages of the columns are left to setupViews.
XoverPresetFinder::XoverPresetFinder(std::shared_ptr<Tebil::DsdDddFacade> source, QWidget *parent)
    : QWidget(parent)
    , mSource(std::move(source))
{
    // Stays null for a source without a speaker library, and the sorted model is then built
    // without a description.
    std::shared_ptr<Tebil::XovPresetLibDescription> description;
    if (const Tebil::SpeakerLibrary *library = mSource->speakerLibrary())
        description = library->sharedXovPresetLibDescription(QStringLiteral("generic.preset_lib"));
    mSortedModel = new Tebil::XoverPresetListSortedModel(mSource->presetListModel(), description, this);
    // Both filters sit on the same sorted model the other lists use, so an index mapped back from
    // either can serve directly as the speaker list's root.
    mOfficialFilter = new XoverPresetOriginFilterModel(XoverPresetOriginFilterModel::Official, mSortedModel, this);
    mOtherFilter = new XoverPresetOriginFilterModel(XoverPresetOriginFilterModel::Other, mSortedModel, this);
    mHashAction = new QAction(tr("Show Preset Hash + Export Time Stamp..."), this);

    buildWidgets();

    // The icon is scaled to the height of the heading it stands beside, so the label has to exist
    // by now to give its size.
    const int side = mLabelCustom->sizeHint().height();
    mLabelCustomWarningIcon->setPixmap(alertCircleIcon().pixmap(side, side));
    mLabelCustomWarningIcon->setToolTip(
        tr("3rd Party Speaker Presets are not developed, tested, or endorsed by %1. Use is at the user's own risk "
           "and any resulting damage to the unit or connected equipment will not be covered under warranty.")
            .arg(QCoreApplication::organizationName()));

    setContextMenuPolicy(Qt::DefaultContextMenu);

    mListProdLineOfficial->setModel(mOfficialFilter);
    mListProdLineCustom->setModel(mOtherFilter);
    mListSpeaker->setModel(mSortedModel);
    mListPreset->setModel(mSortedModel);

    // setModel gives a view a fresh selection model, so these are fetched and connected only after
    // it. A later setModel would leave the connections on the old ones.
    QItemSelectionModel *official = mListProdLineOfficial->selectionModel();
    QItemSelectionModel *custom = mListProdLineCustom->selectionModel();
    connect(official, &QItemSelectionModel::selectionChanged, this,
            [this, official] { onProductLineSelectionChanged(official); });
    connect(custom, &QItemSelectionModel::selectionChanged, this,
            [this, custom] { onProductLineSelectionChanged(custom); });
    connect(mListSpeaker->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &XoverPresetFinder::onSpeakerSelectionChanged);
    connect(mListPreset->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &XoverPresetFinder::onPresetSelectionChanged);
    connect(mSortedModel, &QAbstractItemModel::modelReset, this, &XoverPresetFinder::onSortedModelReset);
    // Rows can come or go singly or with a reset, and each of these may change whether the section
    // has anything to show.
    connect(mOtherFilter, &QAbstractItemModel::rowsInserted, this, &XoverPresetFinder::updateCustomSection);
    connect(mOtherFilter, &QAbstractItemModel::rowsRemoved, this, &XoverPresetFinder::updateCustomSection);
    connect(mOtherFilter, &QAbstractItemModel::modelReset, this, &XoverPresetFinder::updateCustomSection);
    connect(mHashAction, &QAction::triggered, this, &XoverPresetFinder::showHashDialog);

    // No signal has come for the rows that were there from the start.
    updateCustomSection();
    addAction(mHashAction);
    mHashAction->setEnabled(false);
}

XoverPresetFinder::~XoverPresetFinder() = default;

void XoverPresetFinder::buildWidgets()
{
    setObjectName(QStringLiteral("ZlineCon__XoverPresetFinder"));
    resize(588, 364);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    QLabel *officialHeading = finderColumnHeading(QStringLiteral("label"), tr("OFFICIAL PRESETS"), this);
    setFinderBlockPos(officialHeading, "top-left");
    QLabel *detailsHeading = finderColumnHeading(QStringLiteral("label_4"), tr("PRESET DETAILS"), this);
    setFinderBlockPos(detailsHeading, "top-right");
    grid->addWidget(officialHeading, 0, 0);
    grid->addWidget(finderColumnHeading(QStringLiteral("label_2"), tr("SPEAKERS"), this), 0, 1);
    grid->addWidget(finderColumnHeading(QStringLiteral("label_3"), tr("PRESETS"), this), 0, 2);
    grid->addWidget(detailsHeading, 0, 3);

    // Product lines: the maker's own above, all others in a section that only shows when there are some.
    auto *prodLineContainer = new QWidget(this);
    prodLineContainer->setObjectName(QStringLiteral("prodLineContainer"));
    setFinderBlockPos(prodLineContainer, "bottom-left");
    auto *prodLineLayout = new QVBoxLayout(prodLineContainer);
    prodLineLayout->setObjectName(QStringLiteral("prodLineLayout"));
    prodLineLayout->setSpacing(0);
    finderZeroMargins(prodLineLayout);
    auto *splitter = new QSplitter(Qt::Vertical, prodLineContainer);
    splitter->setObjectName(QStringLiteral("prodLineSplitter"));
    mListProdLineOfficial = finderListView(QStringLiteral("listProdLineOfficial"), splitter);
    splitter->addWidget(mListProdLineOfficial);
    mCustomSectionContainer = new QWidget(splitter);
    mCustomSectionContainer->setObjectName(QStringLiteral("customSectionContainer"));
    auto *customLayout = new QVBoxLayout(mCustomSectionContainer);
    customLayout->setObjectName(QStringLiteral("customSectionLayout"));
    customLayout->setSpacing(0);
    finderZeroMargins(customLayout);
    auto *customHeading = new QWidget(mCustomSectionContainer);
    customHeading->setObjectName(QStringLiteral("customHeadingContainer"));
    setFinderStyle(customHeading, finderColHeadStyle);
    auto *customHeadingLayout = new QHBoxLayout(customHeading);
    customHeadingLayout->setObjectName(QStringLiteral("customHeadingLayout"));
    customHeadingLayout->setContentsMargins(0, 0, 1, 0);
    mLabelCustom = finderColumnHeading(QStringLiteral("labelCustom"), tr("3RD PARTY PRESETS"), customHeading);
    setFinderBlockPos(mLabelCustom, "with-icon");
    customHeadingLayout->addWidget(mLabelCustom);
    customHeadingLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mLabelCustomWarningIcon = new QLabel(customHeading);
    mLabelCustomWarningIcon->setObjectName(QStringLiteral("labelCustomWarningIcon"));
    customHeadingLayout->addWidget(mLabelCustomWarningIcon);
    customLayout->addWidget(customHeading);
    mListProdLineCustom = finderListView(QStringLiteral("listProdLineCustom"), mCustomSectionContainer);
    customLayout->addWidget(mListProdLineCustom);
    splitter->addWidget(mCustomSectionContainer);
    prodLineLayout->addWidget(splitter);
    grid->addWidget(prodLineContainer, 1, 0);

    // Builds one column as a stack of two pages, the list at index 0 and the empty page with its
    // hint at index 1. The list is handed back through the reference parameter, the stack as the
    // result; the lines that fetch widget(0) and widget(1) rely on this order.
    const auto listStack = [this](const char *stackName, const char *pageNames[2], const char *layoutName,
                                  const char *listName, QListView *&list, const QString &emptyText) {
        auto *stack = new QStackedWidget(this);
        stack->setObjectName(QLatin1String(stackName));
        const auto framedList = [](QWidget *page, const char *layoutName, const QString &name) {
            auto *layout = new QHBoxLayout(page);
            layout->setObjectName(QLatin1String(layoutName));
            finderZeroMargins(layout);
            QListView *view = finderListView(name, page);
            setFinderBlockPos(view, "bottom");
            layout->addWidget(view);
            return view;
        };
        auto *listPage = new QWidget(stack);
        listPage->setObjectName(QLatin1String(pageNames[0]));
        list = framedList(listPage, layoutName, QLatin1String(listName));
        // Until the column before it is chosen, the column stands as the same framed list, empty, and says what
        // comes there and how to get it: blank room read as a pane that failed to load.
        auto *emptyPage = new QWidget(stack);
        emptyPage->setObjectName(QLatin1String(pageNames[1]));
        // This second view gets no model and takes no focus, so it stays empty and the keyboard
        // skips it.
        QListView *placeholder = framedList(emptyPage, "emptyLayout", QLatin1String(listName) + QLatin1String("Empty"));
        placeholder->setFocusPolicy(Qt::NoFocus);
        new Tebik::EmptyRoomHint(placeholder->viewport(), [placeholder] { return placeholder->viewport()->rect(); },
                                 emptyText);
        stack->addWidget(listPage);
        stack->addWidget(emptyPage);
        return stack;
    };
    const char *speakerPages[2] = {"ssPageList", "ssPageEmpty"};
    mSpeakerStack = listStack("speakerStack", speakerPages, "horizontalLayout_4", "listSpeaker", mListSpeaker,
                              tr("Pick a product line on the left to list its speakers here."));
    mSsPageList = mSpeakerStack->widget(0);
    mSsPageEmpty = mSpeakerStack->widget(1);
    grid->addWidget(mSpeakerStack, 1, 1);
    const char *presetPages[2] = {"psPageList", "psPageEmpty"};
    mPresetStack = listStack("presetStack", presetPages, "horizontalLayout_2", "listPreset", mListPreset,
                             tr("Pick a speaker to list its presets here."));
    mPsPageList = mPresetStack->widget(0);
    mPsPageEmpty = mPresetStack->widget(1);
    grid->addWidget(mPresetStack, 1, 2);

    auto *detailView = new QFrame(this);
    detailView->setObjectName(QStringLiteral("detailView"));
    detailView->setFrameShape(QFrame::StyledPanel);
    detailView->setFrameShadow(QFrame::Raised);
    setFinderBlockPos(detailView, "bottom-right");
    auto *details = new QGridLayout(detailView);
    details->setObjectName(QStringLiteral("gridLayout_2"));
    const QMargins defaults = details->contentsMargins();
    details->setContentsMargins(0, 0, 0, defaults.bottom());
    mDetailsLabelHead = new QLabel(detailView);
    mDetailsLabelHead->setObjectName(QStringLiteral("detailsLabelHead"));
    // Rich text is fixed here, so names put into the heading must be escaped first, as detailsFor
    // does.
    mDetailsLabelHead->setTextFormat(Qt::RichText);
    setFinderStyle(mDetailsLabelHead, "heading_l");
    details->addWidget(mDetailsLabelHead, 0, 0, 1, 3);
    mSpeakerImageLabel = new QLabel(detailView);
    mSpeakerImageLabel->setObjectName(QStringLiteral("speakerImageLabel"));
    mSpeakerImageLabel->setAlignment(Qt::AlignCenter);
    details->addWidget(mSpeakerImageLabel, 1, 0, 1, 2);
    mDetailsLabelBody = new QLabel(detailView);
    mDetailsLabelBody->setObjectName(QStringLiteral("detailsLabelBody"));
    mDetailsLabelBody->setTextFormat(Qt::RichText);
    mDetailsLabelBody->setWordWrap(true);
    setFinderStyle(mDetailsLabelBody, "primary");
    details->addWidget(mDetailsLabelBody, 2, 0, 1, 2);
    details->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0, 1, 3);
    mDevStatusIcon = new QLabel(detailView);
    mDevStatusIcon->setObjectName(QStringLiteral("devStatusIcon"));
    mDevStatusLabel = new QLabel(detailView);
    mDevStatusLabel->setObjectName(QStringLiteral("devStatusLabel"));
    mLibStatusIcon = new QLabel(detailView);
    mLibStatusIcon->setObjectName(QStringLiteral("libStatusIcon"));
    mLibStatusLabel = new QLabel(detailView);
    mLibStatusLabel->setObjectName(QStringLiteral("libStatusLabel"));
    details->addWidget(mDevStatusIcon, 4, 0);
    details->addWidget(mDevStatusLabel, 4, 1);
    details->addWidget(mLibStatusIcon, 5, 0);
    details->addWidget(mLibStatusLabel, 5, 1);
    details->setColumnStretch(1, 1);
    grid->addWidget(detailView, 1, 3);

    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 2);
    mSpeakerStack->setCurrentWidget(mSsPageList);
    mPresetStack->setCurrentWidget(mPsPageList);
}

// Second stage of the set-up, to be called once: a second call would connect fitListsToContents
// twice. The columns are emptied from right to left, so that no list keeps a selection beneath a
// parent that is no longer chosen.
void XoverPresetFinder::setupViews()
{
    for (QListView *list : {mListProdLineOfficial, mListProdLineCustom, mListSpeaker, mListPreset}) {
        list->setItemDelegate(new Tebik::TwoLineItemDelegate(Tebil::XoverPresetListModel::FirstLineRole,
                                                             Tebil::XoverPresetListModel::SecondLineRole, list));
        configureView(list);
    }
    emptyPresetColumn();
    emptySpeakerColumn();
    clearProductLineSelections();
    updateDetails();
    updateActions();
    fitListsToContents();
    // These two signals share one signature, which lets them stand in one list; the slot takes
    // none of their arguments.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(mSortedModel, signal, this, &XoverPresetFinder::fitListsToContents);
    connect(mSortedModel, &QAbstractItemModel::modelReset, this, &XoverPresetFinder::fitListsToContents);
    connect(mSortedModel, &QAbstractItemModel::layoutChanged, this, &XoverPresetFinder::fitListsToContents);
}

void XoverPresetFinder::fitListsToContents()
{
    // The names are drawn whole, never elided: a column narrower than its longest
    // name cuts it. Every entry a list can come to show counts, so that choosing
    // a product line or a speaker does not make the window wider.
    const auto widest = [](QListView *list, const QModelIndexList &indexes) {
        // The option carries the list's own font and metrics, so rows can be measured that the
        // list does not show at the moment, such as the speakers of another product line.
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.font = list->font();
        option.fontMetrics = list->fontMetrics();
        int width = 0;
        for (const QModelIndex &index : indexes)
            width = std::max(width, list->itemDelegate(index)->sizeHint(option, index).width());
        return width;
    };
    // An invalid index as parent stands for the root, so passing one yields the product lines;
    // passing those yields their speakers, and passing the speakers yields the presets.
    const auto childrenOf = [](const QAbstractItemModel *model, const QModelIndexList &parents) {
        QModelIndexList children;
        for (const QModelIndex &parent : parents)
            for (int row = 0; row < model->rowCount(parent); ++row)
                children << model->index(row, 0, parent);
        return children;
    };
    // Adds the frame on both sides and room for the scroll bar: contents of 180 with a frame of 1
    // and a bar of 14 give 196. An empty list keeps the minimum it had.
    const auto fit = [](QListView *list, int contents) {
        if (contents <= 0)
            return;
        const int width = contents + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
        if (list->minimumWidth() != width)
            list->setMinimumWidth(width);
    };
    const QModelIndexList lines = childrenOf(mSortedModel, {QModelIndex()});
    const QModelIndexList speakers = childrenOf(mSortedModel, lines);
    fit(mListProdLineOfficial, widest(mListProdLineOfficial, childrenOf(mOfficialFilter, {QModelIndex()})));
    fit(mListProdLineCustom, widest(mListProdLineCustom, childrenOf(mOtherFilter, {QModelIndex()})));
    fit(mListSpeaker, widest(mListSpeaker, speakers));
    fit(mListPreset, widest(mListPreset, childrenOf(mSortedModel, speakers)));
}

// The filter acts in the sorted model, below the origin filters, so the four lists follow it
// together.
void XoverPresetFinder::setSampleRateFilter(int code)
{
    mSortedModel->setDeviceFilter(code);
}

// An invalid root makes a view show the top level of its model, here the product lines, so the
// stack has to turn to the empty page to cover them.
void XoverPresetFinder::emptyPresetColumn()
{
    mListPreset->setRootIndex(QModelIndex());
    mListPreset->selectionModel()->clearSelection();
    mPresetStack->setCurrentWidget(mPsPageEmpty);
}

// Leaves the preset column to the caller: that one is emptied from here only if a selected speaker
// was cleared and the selection handler ran.
void XoverPresetFinder::emptySpeakerColumn()
{
    mListSpeaker->setRootIndex(QModelIndex());
    mListSpeaker->selectionModel()->clearSelection();
    mSpeakerStack->setCurrentWidget(mSsPageEmpty);
}

void XoverPresetFinder::clearProductLineSelections()
{
    mListProdLineOfficial->selectionModel()->clearSelection();
    mListProdLineCustom->selectionModel()->clearSelection();
}

// Serves both product line lists; the sender tells which. One selected line becomes the root of
// the speaker list, while no line or several leave that column empty. The preset column is emptied
// in either case, because its speaker is no longer chosen.
void XoverPresetFinder::onProductLineSelectionChanged(QItemSelectionModel *sender)
{
    const bool official = sender == mListProdLineOfficial->selectionModel();
    QListView *own = official ? mListProdLineOfficial : mListProdLineCustom;
    QListView *other = official ? mListProdLineCustom : mListProdLineOfficial;
    const XoverPresetOriginFilterModel *filter = official ? mOfficialFilter : mOtherFilter;

    QModelIndex line;
    const QModelIndexList selected = own->selectionModel()->selectedIndexes();
    if (selected.size() == 1 && selected.first().isValid()) {
        // The speaker list works on the sorted model and cannot use an index of the filter.
        line = filter->mapToSource(selected.first());
        // Clearing the other list runs this handler again for that list, with nothing selected
        // there. The nested run empties the speaker column, so the root is set only afterwards,
        // and mBusy keeps that run from announcing a half-finished state.
        mBusy = true;
        other->selectionModel()->clearSelection();
        mBusy = false;
    }
    if (line.isValid()) {
        mListSpeaker->setRootIndex(line);
        // Changing the root does not touch the selection; a speaker of the former line would stay
        // selected out of sight, and activeView would still prefer it.
        mListSpeaker->selectionModel()->clearSelection();
        mSpeakerStack->setCurrentWidget(mSsPageList);
    } else {
        emptySpeakerColumn();
    }
    emptyPresetColumn();
    if (!mBusy)
        refreshSelectionState();
}

// Only a single speaker opens the preset list; with none or two selected the column goes back to
// its hint.
void XoverPresetFinder::onSpeakerSelectionChanged()
{
    const QModelIndexList selected = mListSpeaker->selectionModel()->selectedIndexes();
    if (selected.size() == 1) {
        mListPreset->setRootIndex(selected.first());
        mListPreset->selectionModel()->clearSelection();
        mPresetStack->setCurrentWidget(mPsPageList);
    } else {
        emptyPresetColumn();
    }
    if (!mBusy)
        refreshSelectionState();
}

void XoverPresetFinder::onPresetSelectionChanged()
{
    if (!mBusy)
        refreshSelectionState();
}

// A selection model drops its selection on a model reset without emitting selectionChanged, so the
// selection handlers do not run and the columns are put back here.
void XoverPresetFinder::onSortedModelReset()
{
    emptyPresetColumn();
    emptySpeakerColumn();
    clearProductLineSelections();
}

void XoverPresetFinder::updateCustomSection()
{
    mCustomSectionContainer->setVisible(mOtherFilter->rowCount() > 0);
}

// Goes from the deepest column outwards, because a chosen preset leaves its speaker and product
// line selected too. With a line and a speaker chosen, the speaker list is active. With nothing
// chosen the third-party list is returned, whose selection is then empty.
QListView *XoverPresetFinder::activeView() const
{
    for (QListView *list : {mListPreset, mListSpeaker, mListProdLineOfficial}) {
        if (list->selectionModel()->hasSelection())
            return list;
    }
    return mListProdLineCustom;
}

// Hands out indexes of the sorted model whichever list is active, so callers can read levels,
// parents and children without knowing about the filters.
QModelIndexList XoverPresetFinder::selectedIndexes() const
{
    QListView *view = activeView();
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    if (view != mListProdLineOfficial && view != mListProdLineCustom)
        return selected;
    const XoverPresetOriginFilterModel *filter = view == mListProdLineOfficial ? mOfficialFilter : mOtherFilter;
    QModelIndexList mapped;
    for (const QModelIndex &index : selected)
        mapped << filter->mapToSource(index);
    return mapped;
}

// Asks for a valid parent because the preset list, while its root is invalid, stands on the top
// level, and a row there is a product line, not a preset.
QModelIndex XoverPresetFinder::selectedPresetIndex() const
{
    const QModelIndexList selected = mListPreset->selectionModel()->selectedIndexes();
    if (selected.size() == 1 && selected.first().isValid() && selected.first().parent().isValid())
        return selected.first();
    return QModelIndex();
}

bool XoverPresetFinder::hasSelectedPreset() const
{
    return selectedPresetIndex().isValid();
}

Tebik::XoverPresetId XoverPresetFinder::selectedPresetKey() const
{
    const QModelIndex index = selectedPresetIndex();
    return index.isValid() ? Tebil::xoverPresetKeyOf(index) : Tebik::XoverPresetId();
}

// The common end of the selection handlers. Details, actions and styles are brought up to date
// before the signal goes out, so a receiver finds them settled.
void XoverPresetFinder::refreshSelectionState()
{
    updateDetails();
    updateActions();
    const QModelIndexList selected = selectedIndexes();
    // Levels count from 0, so 2 is a preset; a single speaker, level 1, leaves the action off.
    mHashAction->setEnabled(selected.size() == 1 && Tebil::treeLevelOf(selected.first()) == 2);
    const QListView *active = activeView();
    for (QListView *list : {mListProdLineOfficial, mListProdLineCustom, mListSpeaker, mListPreset})
        Tebik::setStyleFlag(list, "inactive", list != active);
    Tebik::repolish(this);
    Q_EMIT selectionChanged();
}

QPixmap XoverPresetFinder::componentPicture(const QModelIndex &index) const
{
    return QPixmap::fromImage(mSource->componentFor(index).info().pictureImage);
}

// Fills the pane's content by tree level. Names are escaped, as the heading label takes rich text.
// A speaker W27 with the preset Front gets the heading "W27 (Front)"; a product line has no
// picture.
PresetDetails XoverPresetFinder::detailsFor(const QModelIndex &index) const
{
    PresetDetails details;
    const QString title = index.data(Tebil::XoverPresetListModel::FirstLineRole).toString();
    switch (Tebil::treeLevelOf(index)) {
    case 0:
        details.heading = title.toHtmlEscaped();
        details.body = tr("Product line with %n speaker(s)", nullptr, mSortedModel->rowCount(index));
        break;
    case 1:
        details.heading = title.toHtmlEscaped();
        details.picture = componentPicture(index);
        details.body = tr("%n preset(s) available for this speaker", nullptr, mSortedModel->rowCount(index));
        break;
    case 2: {
        // Null means that no tree could be had; the body text is still made, with the sample rate
        // code and channel categories taken from the row itself.
        const Tebik::DPreset *tree = nullptr;
        try {
            tree = mSource->presetFor(index);
        } catch (const std::out_of_range &) {
            // A row that points past its database is shown as one without a tree.
            tree = nullptr;
        }
        const QString speaker = index.parent().data(Tebil::XoverPresetListModel::FirstLineRole).toString();
        details.heading = speaker.toHtmlEscaped() + QStringLiteral(" (") + title.toHtmlEscaped() + QStringLiteral(")");
        details.picture = componentPicture(index);
        details.body = presetDetailsBody(tree, Tebil::sampleRateCodeOf(index), Tebil::channelCategoriesOf(index));
        break;
    }
    default:
        break;
    }
    return details;
}

void XoverPresetFinder::updateDetails()
{
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty()) {
        mDetailsLabelHead->setText(tr("No preset selected"));
        mDetailsLabelBody->clear();
        mSpeakerImageLabel->setPixmap(QPixmap());
    } else if (selected.size() == 1) {
        const PresetDetails details = detailsFor(selected.first());
        mDetailsLabelHead->setText(details.heading);
        mSpeakerImageLabel->setPixmap(details.picture);
        mDetailsLabelBody->setText(details.body);
    } else {
        // Speaker rows report no children of their own, so the presets are
        // counted through the rows beneath rather than by leaf rows.
        int presets = 0;
        // Two speakers with 3 and 4 presets beneath them give 7.
        for (const QModelIndex &index : selected)
            presets += int(collectPresetRows(index).size());
        // The selected rows come from the one active list, so the level of the first stands for
        // the rest.
        mDetailsLabelHead->setText(severalRowsHeading(Tebil::treeLevelOf(selected.first()), int(selected.size()), presets));
        mDetailsLabelBody->clear();
        mSpeakerImageLabel->setPixmap(QPixmap());
    }
    // Without a status the four labels are hidden and keep their old contents; the block below
    // sets new ones only when there is a status.
    const std::optional<PresetStatus> status = presetStatus(selected);
    for (QLabel *label : {mDevStatusIcon, mDevStatusLabel, mLibStatusIcon, mLibStatusLabel})
        label->setVisible(bool(status));
    if (status) {
        mDevStatusIcon->setPixmap(status->deviceIcon);
        mDevStatusIcon->setProperty("iconName", status->deviceIconName);
        mDevStatusLabel->setText(status->deviceText);
        mLibStatusIcon->setPixmap(status->libraryIcon);
        mLibStatusIcon->setProperty("iconName", status->libraryIconName);
        mLibStatusLabel->setText(status->libraryText);
    }
}

// Shows two stamps in one message, one from the source's own list and one from the library. Either
// may be absent and is then passed on as an empty optional.
void XoverPresetFinder::showHashDialog()
{
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty())
        return;
    const QModelIndex &index = selected.first();
    // Only an entry of the source's own list is the device's; a row that only
    // a library holds would otherwise show the library's stamp twice.
    std::optional<Tebik::XoverPresetExportStamp> onDevice;
    const QList<Tebil::XoverPresetListSortedModel::Info> infos = mSortedModel->presetInfosFor({index});
    if (!infos.isEmpty() && index.data(Tebil::XoverPresetListModel::InOwnListRole).toBool())
        onDevice = infos.first().exportStamp;
    std::optional<Tebik::XoverPresetExportStamp> inLibrary;
    if (const std::optional<Tebil::XoverPresetListSortedModel::Info> info = mSortedModel->presetInfoAt(index))
        inLibrary = info->exportStamp;
    QMessageBox box(QMessageBox::Information, tr("Preset Hash + Export Time Stamp"),
                    presetHashMessage(onDevice, inLibrary), QMessageBox::Ok, this);
    Tebik::Prompt::instance().exec(box);
}

// Takes a row of the sorted model. A filter that leaves the row out maps it to an invalid index,
// so the line is looked for in the official list first, then in the other; if neither has it,
// nothing changes.
void XoverPresetFinder::selectProductLine(const QModelIndex &line)
{
    const QModelIndex official = mOfficialFilter->mapFromSource(line);
    if (official.isValid()) {
        mListProdLineOfficial->selectionModel()->setCurrentIndex(official, QItemSelectionModel::ClearAndSelect);
        return;
    }
    const QModelIndex other = mOtherFilter->mapFromSource(line);
    if (other.isValid())
        mListProdLineCustom->selectionModel()->setCurrentIndex(other, QItemSelectionModel::ClearAndSelect);
}

namespace {

//! Whether the row stands for the key itself rather than for a product line or speaker that only shares its ids.
bool rowIsKey(const QModelIndex &index, const Tebik::XoverPresetId &key)
{
    const Tebik::XoverPresetId found = Tebil::xoverPresetKeyOf(index);
    // Compares by depth. A key with a speaker but no preset fits a level 1 row; the same key with
    // a presetId does not, and needs a level 2 row whose own key equals it.
    switch (Tebil::treeLevelOf(index)) {
    case 0:
        return key.speakerComponentId.isEmpty() && key.presetId.isEmpty();
    case 1:
        return key.presetId.isEmpty();
    case 2:
        return found == key;
    default:
        return false;
    }
}

} // namespace

void XoverPresetFinder::selectPreset(const Tebik::XoverPresetId &key)
{
    // The lookup may answer with a row that only shares some ids. Such a row is dropped, so the
    // key of a preset the model does not hold selects nothing instead of its speaker.
    QModelIndex index = mSortedModel->indexForPreset(key);
    if (!rowIsKey(index, key))
        index = QModelIndex();
    mBusy = true;
    if (index.isValid()) {
        // The number of ancestors tells the level: none is a product line, one a speaker, two a
        // preset.
        const QModelIndex parent = index.parent();
        if (!parent.isValid()) {
            selectProductLine(index);
        } else if (parent.parent().isValid()) {
            // From left to right, since each selection sets the root of the next column and clears
            // what was selected there; a preset chosen first would be lost again.
            selectProductLine(parent.parent());
            mListSpeaker->selectionModel()->setCurrentIndex(parent, QItemSelectionModel::ClearAndSelect);
            mListPreset->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        } else {
            selectProductLine(parent);
            mListSpeaker->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        }
    } else {
        // Clearing a selected line runs onProductLineSelectionChanged, which empties the other two
        // columns as well.
        clearProductLineSelections();
    }
    // Called even if no selection changed, as when the same row is chosen again and Qt sends no
    // selectionChanged.
    refreshSelectionState();
    mBusy = false;
}

// Shows the actions added to this widget, mHashAction among them, so addAction is enough to put
// another entry into the menu. A child that ignores the event passes it on to here.
void XoverPresetFinder::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addActions(actions());
    menu.exec(event->globalPos());
    event->accept();
}

} // namespace ZlineCon
