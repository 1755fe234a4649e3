/*
 * Turns a subsystem's model curve into biquad bands or FIR filters, previews the result and writes
 * it to the chosen target. A search's bands go into a scratch preset, which the table, the result
 * curve and the IIR writers all read; the real presets change in apply() alone. FIRs need no
 * search: they are designed from the model curve whenever the curve or the target changes.
 * setAutoEqObject() comes first, since it draws the curves, gathers the speakers' channels and
 * picks the starting target. The search runs in the background while two flags, one for it and one
 * for the model curve, decide what is enabled.
 */
#include "zuv/dadui/autoeq/applyautoeqwidget.h"

#include "zuv/dad/autoeq/autoeqapplysteps.h"
#include "zuv/dadui/autoeq/applyautoeqplot.h"
#include "zuv/dadui/curvefunctions.h"
#include "zuv/dadui/syncstatedelegate.h"

#include "tebil/devpresets/outputlayout.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"

#include "tebik/config/deviceconfigrepo.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/dsp/design/targetresponse.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/util/keeptogether.h"
#include "tebik/widgets/eq/eqcopypastemanager.h"
#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/eq/styledeqtabledelegate.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"
#include "tebik/widgets/tables/tableheight.h"

#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <QVector>

#include <qwt_plot_curve.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zuv {
namespace Dad {

namespace {

constexpr int kApplyScratchConfigType = 6502;
// The most bands one search may use. updateMaximumEqCount() lowers the count box below this when
// the chosen channels offer fewer.
constexpr int kApplyMaxEqCount = 20;
// The result table shows this many bands whole; more scroll inside it, so that the plot keeps its room.
constexpr int kApplyShownBands = 8;
constexpr int kApplyRemoveColumn = 5;
constexpr double kApplySampleRate = 48000.0;
constexpr quint64 kApplyBins = 8193;
const QSize kApplyLedSize(18, 18);

Tebik::SamplingMetaData applyDefaultGrid()
{
    return Tebik::SamplingMetaData(kApplySampleRate, kApplyBins);
}

// Describes the grid on which the object's curves were sampled. The fit must get this one and not
// the default grid, or values would be read at the wrong frequencies wherever the two differ.
Tebik::SamplingMetaData applyGridOf(const Tebik::FrequencyGrid &grid)
{
    return Tebik::SamplingMetaData(grid.sampleRate, grid.points, grid.angularStep, 0.0);
}

// The one place in the scratch preset where fitted bands live; storing, previewing and copying all
// use this address and have to agree on it.
Tebik::TIAddr applyScratchChannel()
{
    return Tebik::deviceInputAddr(0);
}

const QString &eqTag()
{
    static const QString tag = QStringLiteral("eq");
    return tag;
}

// Deleter of the associated model. Deletion waits for the event loop, because the list view still
// holds the old model at the moment setAutoEqObject() replaces it.
void deleteAssociatedLater(ApplyAutoEqWidget::ChannelAssociatedModel *model)
{
    if (model)
        model->deleteLater();
}

// Reads the device by role, so it works for an index of either filter model as well as of the
// source. An index without that data gives null, which callers test for.
Tebil::DeviceObject *deviceOfIndex(const QModelIndex &index)
{
    return index.data(DspChannelOverviewModel::DeviceRole).value<Tebil::DeviceObject *>();
}

Tebik::TIAddr channelOfIndex(const QModelIndex &index)
{
    return index.data(DspChannelOverviewModel::ChannelRole).value<Tebik::TIAddr>();
}

// Shared by the hint over the empty table and by nothingToApply(), so that both say the same.
QString noEqComputedYet()
{
    return ApplyAutoEqWidget::tr("No EQ has been computed yet. Press \"Recompute\" to find the EQs.");
}

QString quotedSortedNames(const QSet<Tebil::LoudspeakerSystemObject *> &systems)
{
    QStringList names;
    for (Tebil::LoudspeakerSystemObject *system : systems)
        names << QLatin1Char('"') + system->name() + QLatin1Char('"');
    // A QSet has no fixed order; sorted, the message reads the same each time. Speakers B and A
    // give "A", "B", with the quotes included.
    std::sort(names.begin(), names.end());
    return names.join(QStringLiteral(", "));
}

} // namespace

// ---------------------------------------------------------------------------
// ChannelAssociatedModel

ApplyAutoEqWidget::ChannelAssociatedModel::ChannelAssociatedModel(const Tebik::DeviceConfigRepo *repository,
                                                                  DspChannelOverviewModel *source,
                                                                  Tebil::AutoEqObject *object)
    : mRepository(repository)
    , mSource(source)
    , mObject(object)
{
    setSourceModel(source);
    if (object) {
        connect(object, &Tebil::AbstractPersistentObject::somethingChanged, this,
                [this](const QString &column) { onObjectChanged(column); });
        // Catches up on the rebuild that rebuild() leaves out while a transition is running.
        if (Tebil::ScenarioDbContext *context = object->dbContext())
            connect(context, &Tebil::ScenarioDbContext::transitionFinished, this, [this] { rebuild(); });
    }
}

// The channels depend on which speakers belong to the subsystem, so changes of other columns are
// ignored here.
void ApplyAutoEqWidget::ChannelAssociatedModel::onObjectChanged(const QString &column)
{
    if (column == QLatin1String("calc.speakers"))
        rebuild();
}

bool ApplyAutoEqWidget::ChannelAssociatedModel::addChannel(const DspChannelEntry &entry)
{
    // Returns false when FIRs are asked for and the channel has none. Otherwise the entry is
    // appended without a check for duplicates: two speakers fed by one channel add it twice, which
    // does no harm as the list is only searched.
    if (requiresFir && !channelHasInputFir(mRepository, entry.device, entry.channel))
        return false;
    mChannels.append(entry);
    return true;
}

// Gathers the channels that feed the subsystem's speakers, and the set of speakers that cannot be
// served completely under the present requiresFir. Callers that change requiresFir have to call
// this before they read either result.
void ApplyAutoEqWidget::ChannelAssociatedModel::rebuild()
{
    if (!mObject)
        return;
    Tebil::ScenarioDbContext *context = mObject->dbContext();
    // Within a transition the speaker data may be half changed, so the old lists stay until
    // transitionFinished calls this again.
    if (context && context->transitionDepth() >= 1)
        return;
    beginResetModel();
    mChannels.clear();
    mUnsupported.clear();
    const QList<Tebil::LoudspeakerSystemObject *> systems = mObject->loudspeakerSystems();
    for (Tebil::LoudspeakerSystemObject *system : systems) {
        // A system with its own DSP is its own device: its first input takes the EQ, and no
        // feeding channel is looked up.
        if (system->hasOwnDsp()) {
            if (!addChannel(DspChannelEntry{system, Tebik::deviceInputAddr(0)}))
                mUnsupported.insert(system);
            continue;
        }
        const QList<Tebil::DspChannelRef> feeding = Tebil::feedingDspChannels(system);
        // A speaker fed by no channel counts as unsupported from the start.
        bool refused = feeding.isEmpty();
        for (const Tebil::DspChannelRef &ref : feeding) {
            // One refused channel marks the whole speaker, but the channels accepted for it stay
            // in the list. With two feeding channels of which one has an input FIR, that one is
            // kept and the speaker is still reported.
            if (!addChannel(DspChannelEntry{ref.device, ref.channel}))
                refused = true;
        }
        if (refused)
            mUnsupported.insert(system);
    }
    endResetModel();
}

bool ApplyAutoEqWidget::ChannelAssociatedModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const DspChannelEntry entry = mSource->entryAt(sourceRow);
    // Tested here as well as in addChannel(), since requiresFir is a plain member and may have
    // changed after the list was gathered.
    if (requiresFir && !channelHasInputFir(mRepository, entry.device, entry.channel))
        return false;
    return mChannels.contains(entry);
}

// ---------------------------------------------------------------------------
// ChannelFilterModel

ApplyAutoEqWidget::ChannelFilterModel::ChannelFilterModel(DspChannelOverviewModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
}

bool ApplyAutoEqWidget::ChannelFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // The cast holds because the constructor takes a DspChannelOverviewModel and sets it as the
    // source.
    const auto *source = static_cast<const DspChannelOverviewModel *>(sourceModel());
    const Tebik::TIAddr address = source->channelAddressAt(sourceRow);
    // Drops the output channels. The last part of an address tells what it points to; an empty
    // address has no last part, so it is tested first and kept.
    return address.isEmpty() || address.last().tag != QLatin1String("output");
}

// ---------------------------------------------------------------------------
// The widget

ApplyAutoEqWidget::ApplyAutoEqWidget(Tebil::ScenarioDbManager *manager, Tebil::SystemConnectedDevicesModel *connected,
                                     QWidget *parent)
    : QWidget(parent)
    , mManager(manager)
    , mAssociated(nullptr, &deleteAssociatedLater)
{
    // The two constructors differ only in where the channel list comes from; the rest is shared in
    // setUp(). The list has the widget as its parent.
    setUp(new DspChannelOverviewModel(manager, connected, this));
}

ApplyAutoEqWidget::ApplyAutoEqWidget(Tebil::ScenarioDbManager *manager, Tebil::DevicesModel *devices,
                                     Tebil::DeviceMapper *mapper, QWidget *parent)
    : QWidget(parent)
    , mManager(manager)
    , mAssociated(nullptr, &deleteAssociatedLater)
{
    setUp(new DspChannelOverviewModel(devices, mapper, this));
}

// Builds everything in order of need: the form, the scratch preset and models, the plot curves,
// the signals, and last the first update, which uses all of them.
void ApplyAutoEqWidget::setUp(DspChannelOverviewModel *channels)
{
    buildForm();
    mBusy = new Tebik::ExtendedBusyAnimation(QStringLiteral("://styled-busy.gif"), this);

    const Tebik::DeviceConfigRepo *repository = mManager ? mManager->configRepo() : nullptr;
    // Without a manager there is no repository and so no scratch preset. The later code tests for
    // that: a search then stores no bands, and the IIR writers do nothing.
    mScratchPreset = repository ? repository->createPreset(kApplyScratchConfigType, this) : nullptr;
    mEqModel = new Tebik::DynamicEqTableModel(this);
    mChannelList = channels;
    mInputFilter = new ChannelFilterModel(mChannelList, this);

    connect(mButtonBox, &QDialogButtonBox::accepted, this, &ApplyAutoEqWidget::acceptRequested);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &ApplyAutoEqWidget::rejectRequested);

    if (mScratchPreset)
        mEqModel->setPreset(mScratchPreset, applyScratchChannel());
    mRecomputeButton->setIcon(QIcon::fromTheme(QStringLiteral("refresh")));
    updateOkButton();

    setupCompactTableView(mEqTable);
    // The delegate draws each band's on/off cell as its button; without it the cell prints "true".
    mEqTable->setItemDelegate(new Zuv::Sui::StyledEqTableDelegate(mEqTable));
    mEqTable->setModel(mEqModel);
    // Until a search found bands the table is empty: it says what fills it.
    mNoBandsHint = Tebik::EmptyRoomHint::belowRows(mEqTable);
    mEqTable->setRelativeColumnWidths(mEqColumnWidths);
    // Done after setModel(), since the header has no such column before that.
    mEqTable->setColumnHidden(kApplyRemoveColumn, true);
    auto *copyPaste = new Zuv::Sui::EqCopyPasteManager(0, repository, mEqModel, 0, this);
    mEqTable->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The menu offers copying alone; no paste action is added to this table.
    mEqTable->addAction(copyPaste->copyAction());
    mPlot->setModel(mEqModel);

    const QPair<QPen, QBrush> model = Tebik::curvePen(mModelCurveColor);
    mModelCurve = mPlot->addHighlightableCurve(model.first, tr("Model Curve"), false);
    mModelCurve->setBrush(model.second);
    const QPair<QPen, QBrush> fir = Tebik::curvePen(mFirCurveColor);
    mFirCurve = mPlot->addHighlightableCurve(fir.first, tr("FIR"), false);
    mFirCurve->setBrush(fir.second);
    mTargetCurve = mPlot->addHighlightableCurve(QPen(mTargetCurveColor), tr("Target Response"), true);
    mResultCurve = mPlot->addHighlightableCurve(QPen(mResultCurveColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
                                                tr("Result"), true);

    new SyncStateDelegate(mChannelOverview, kApplyLedSize);
    new SyncStateDelegate(mAssociatedChannelsView, kApplyLedSize);
    mChannelOverview->setModel(mInputFilter);
    // Index 1 is "Target Curve", the entry for which fitRequest() builds a weight.
    mWeightingBox->setCurrentIndex(1);
    // Index 2 is "Bell + Shelving".
    mBiquadTypesBox->setCurrentIndex(2);

    connect(mRecomputeButton, &QPushButton::clicked, this, &ApplyAutoEqWidget::recompute);
    connect(mApplyToSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ApplyAutoEqWidget::onApplyTargetChanged);
    // The selection model exists only once the view has its model, and setModel() makes a new one.
    // This connection therefore has to follow setModel(), and would be lost if the view got
    // another model.
    connect(mChannelOverview->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ApplyAutoEqWidget::updateMaximumEqCount);
    // Whatever alters the scratch bands, a finished search or an edit in the table, redraws the
    // result through this one signal.
    connect(mEqModel, &Tebik::EqTableModel::eqEffectivelyChanged, this, &ApplyAutoEqWidget::updateResultCurve);
    connect(mEqModel, &QAbstractItemModel::rowsInserted, this, &ApplyAutoEqWidget::fitTableToBands);
    connect(mEqModel, &QAbstractItemModel::rowsRemoved, this, &ApplyAutoEqWidget::fitTableToBands);
    connect(mEqModel, &QAbstractItemModel::modelReset, this, &ApplyAutoEqWidget::fitTableToBands);
    connect(mEqModel, &QAbstractItemModel::rowsInserted, this, &ApplyAutoEqWidget::updateNoBandsHint);
    connect(mEqModel, &QAbstractItemModel::rowsRemoved, this, &ApplyAutoEqWidget::updateNoBandsHint);
    connect(mEqModel, &QAbstractItemModel::modelReset, this, &ApplyAutoEqWidget::updateNoBandsHint);
    // Rows the style sheet or their contents make taller, and a scroll bar sideways, take height too.
    connect(mEqTable->verticalHeader(), &QHeaderView::sectionResized, this, &ApplyAutoEqWidget::fitTableToBands);
    mEqTable->horizontalScrollBar()->installEventFilter(this);
    fitTableToBands();
    updateNoBandsHint();

    // Comes last because it switches the FIR curve and the plot without testing for null, so the
    // curves must exist by now.
    updateApplyPages();
}

ApplyAutoEqWidget::~ApplyAutoEqWidget()
{
    // Cut while the members still exist. The object can outlive this widget, and Qt would drop the
    // connections itself only in the QObject destructor, after the members are gone.
    for (const QMetaObject::Connection &connection : qAsConst(mObjectConnections))
        disconnect(connection);
}

void ApplyAutoEqWidget::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Dad__ApplyAutoEqWidget"));
    setWindowTitle(tr("Apply Auto EQ as IIR..."));
    resize(656, 574);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    mPlot = new ApplyAutoEqPlot(this);
    mPlot->setObjectName(QStringLiteral("plot"));
    mPlot->setMinimumHeight(200);
    grid->addWidget(mPlot, 0, 0, 1, 2);

    mApplyGroup = new QGroupBox(tr("Apply to..."), this);
    mApplyGroup->setObjectName(QStringLiteral("applyGroup"));
    auto *applyLayout = new QVBoxLayout(mApplyGroup);
    applyLayout->setObjectName(QStringLiteral("verticalLayout"));
    mApplyToSelector = new QComboBox(mApplyGroup);
    mApplyToSelector->setObjectName(QStringLiteral("applyToSelector"));
    // The position in this list is the target kind that targetKind() returns, so entries cannot be
    // moved or inserted without changing the kinds that the code compares it with.
    mApplyToSelector->addItems(
        {tr("Virtual Matrix"), tr("Input FIRs"), tr("Connected DSPs (IIR)"), tr("Selected Channels (IIR):")});
    applyLayout->addWidget(mApplyToSelector);
    // Three pages serve four targets: input FIRs and connected DSPs share the second one.
    // updateApplyPages() relies on the order in which the pages are added.
    mApplyStack = new QStackedWidget(mApplyGroup);
    mApplyStack->setObjectName(QStringLiteral("applyStack"));
    applyLayout->addWidget(mApplyStack);

    auto *virtualMatrixPage = new QWidget;
    virtualMatrixPage->setObjectName(QStringLiteral("virtualMatrixPage"));
    auto *vmLayout = new QVBoxLayout(virtualMatrixPage);
    auto *vmLabel = new QLabel(QStringLiteral("<h2>%1</h2>")
                                   .arg(Tebik::lastWordsKeptTogether(tr(
                                       "Auto EQ will be applied to Virtual Matrix only and have no effect on connected "
                                       "devices"))),
                               virtualMatrixPage);
    vmLabel->setObjectName(QStringLiteral("label"));
    vmLabel->setWordWrap(true);
    vmLayout->addWidget(vmLabel);
    mApplyStack->addWidget(virtualMatrixPage);

    auto *associatedPage = new QWidget;
    associatedPage->setObjectName(QStringLiteral("associatedDspsPage"));
    auto *associatedLayout = new QVBoxLayout(associatedPage);
    mAssociatedChannelsView = new QListView(associatedPage);
    mAssociatedChannelsView->setObjectName(QStringLiteral("associatedChannelsView"));
    // This list shows where the EQ will go and offers no choice; the picking is done in the other
    // list.
    mAssociatedChannelsView->setSelectionMode(QAbstractItemView::NoSelection);
    associatedLayout->addWidget(mAssociatedChannelsView);
    mAssociatedChannelsLabel =
        new QLabel(tr("Not all of the asscociated speakers are conntected to a DSP device."), associatedPage);
    mAssociatedChannelsLabel->setObjectName(QStringLiteral("associatedChannelsLabel"));
    mAssociatedChannelsLabel->setWordWrap(true);
    // Its messages hold escaped speaker names and no tag: guessed as plain text, "&quot;" would show as typed.
    mAssociatedChannelsLabel->setTextFormat(Qt::RichText);
    mAssociatedChannelsLabel->setProperty("isAlert", true);
    associatedLayout->addWidget(mAssociatedChannelsLabel);
    mApplyStack->addWidget(associatedPage);

    auto *customPage = new QWidget;
    customPage->setObjectName(QStringLiteral("customChannelsPage"));
    auto *customLayout = new QVBoxLayout(customPage);
    mChannelOverview = new QListView(customPage);
    mChannelOverview->setObjectName(QStringLiteral("channelOverview"));
    // Each click adds or drops one channel without touching the others.
    mChannelOverview->setSelectionMode(QAbstractItemView::MultiSelection);
    customLayout->addWidget(mChannelOverview);
    // A placeholder text; updateChannelMessages() replaces it once the page is in use.
    mChannelSelectionLabel = new QLabel(tr("All selected channels offer at least X parametric EQs."), customPage);
    mChannelSelectionLabel->setObjectName(QStringLiteral("channelSelectionLabel"));
    customLayout->addWidget(mChannelSelectionLabel);
    mApplyStack->addWidget(customPage);
    grid->addWidget(mApplyGroup, 1, 0);

    mIirFirStack = new QStackedWidget(this);
    mIirFirStack->setObjectName(QStringLiteral("iirFirStack"));
    mIirFirStack->setMinimumWidth(50);
    auto *iirPage = new QWidget;
    iirPage->setObjectName(QStringLiteral("iirPage"));
    auto *iirPageLayout = new QVBoxLayout(iirPage);
    iirPageLayout->setContentsMargins(0, 0, 0, 0);
    mIirGroup = new QGroupBox(tr("IIR Auto EQ"), iirPage);
    mIirGroup->setObjectName(QStringLiteral("iirGroup"));
    auto *iirLayout = new QVBoxLayout(mIirGroup);
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    auto addRow = [&](const char *labelName, const QString &text, QWidget *field) {
        auto *label = new QLabel(text, mIirGroup);
        label->setObjectName(QString::fromLatin1(labelName));
        form->addRow(label, field);
    };
    mBiquadCountBox = new QSpinBox(mIirGroup);
    mBiquadCountBox->setObjectName(QStringLiteral("nBiquadsSpinBox"));
    // This maximum is only the start. It later falls to what the chosen channels offer, and
    // updateChannelMessages() reads it back as that number.
    mBiquadCountBox->setRange(1, kApplyMaxEqCount);
    mBiquadCountBox->setValue(5);
    mBiquadCountBox->setToolTip(tr("How many biquad EQs the Auto EQ is allowed to use."));
    addRow("numberOfBiquadsLabel", tr("Number of EQs"), mBiquadCountBox);
    mWeightingBox = new QComboBox(mIirGroup);
    mWeightingBox->setObjectName(QStringLiteral("weightingComboBox"));
    mWeightingBox->addItems({tr("Audible Range"), tr("Target Curve")});
    mWeightingBox->setToolTip(
        QStringLiteral("<p><span style=\"font-weight:700;\">%1</span>%2</p><p><span style=\"font-weight:700;\">%3</span>%4</p>")
            .arg(tr("Audible Range"), tr(" - Try modelling the target curve over the entire audible spectrum"),
                 tr("Target Curve"),
                 tr(" - Use target curve itself as weighting, giving less priority to frequency ranges where target "
                    "amplitude is lower")));
    addRow("weightingLabel", tr("Priority"), mWeightingBox);
    mBiquadTypesBox = new QComboBox(mIirGroup);
    mBiquadTypesBox->setObjectName(QStringLiteral("biquadTypesComboBox"));
    // The index goes into the fit request as the choice of types, so the order of the entries has
    // a meaning beyond the display.
    mBiquadTypesBox->addItems(
        {tr("All Biquad Types"), tr("Only Bell"), tr("Bell + Shelving"), tr("Bell + High Shelf 12")});
    mBiquadTypesBox->setToolTip(tr("Which types of biquads the Auto EQ is allowed to use"));
    addRow("biquadTypesLabel", tr("Biquad Types"), mBiquadTypesBox);
    mNotBelowBox = new QDoubleSpinBox(mIirGroup);
    mNotBelowBox->setObjectName(QStringLiteral("notBelowBox"));
    mNotBelowBox->setDecimals(0);
    mNotBelowBox->setRange(10, 1000);
    mNotBelowBox->setValue(50);
    mNotBelowBox->setSuffix(tr(" Hz"));
    mNotBelowBox->setToolTip(tr("A hard limit for frequencies to be used in Auto EQ biquads."));
    addRow("notBelowLabel", tr("Not Below"), mNotBelowBox);
    iirLayout->addLayout(form);
    mRecomputeButton = new QPushButton(tr("Recompute"), mIirGroup);
    mRecomputeButton->setObjectName(QStringLiteral("recomputeButton"));
    iirLayout->addWidget(mRecomputeButton);
    mEqTable = new Tebik::FixedRelativeColumnSizeTableView(mIirGroup);
    mEqTable->setObjectName(QStringLiteral("eqTable"));
    mEqTable->setProperty("hasHeader", true);
    iirLayout->addWidget(mEqTable);
    iirPageLayout->addWidget(mIirGroup);
    mIirFirStack->addWidget(iirPage);

    auto *firPage = new QWidget;
    firPage->setObjectName(QStringLiteral("firPage"));
    auto *firPageLayout = new QVBoxLayout(firPage);
    firPageLayout->setContentsMargins(0, 0, 0, 0);
    auto *firGroup = new QGroupBox(tr("FIR Auto EQ"), firPage);
    firGroup->setObjectName(QStringLiteral("firGroup"));
    auto *firLayout = new QVBoxLayout(firGroup);
    auto *firLabel = new QLabel(tr("FIR Auto EQ is computed with minimal phase (minimum latency)."), firGroup);
    firLabel->setObjectName(QStringLiteral("label_2"));
    firLabel->setWordWrap(true);
    firLayout->addWidget(firLabel);
    firLayout->addStretch();
    firPageLayout->addWidget(firGroup);
    // The IIR page is index 0 and this one index 1, as updateApplyPages() expects.
    mIirFirStack->addWidget(firPage);
    grid->addWidget(mIirFirStack, 1, 1);

    // The result is the subsystem's own speakers alone; in a hall where another subsystem covers the same
    // audience, the spectrum sums both and can look nothing like it, so the page says what it shows.
    auto *bottomRow = new QHBoxLayout();
    bottomRow->setObjectName(QStringLiteral("bottomRow"));
    auto *resultNote = new QLabel(tr("Result: the EQ on this subsystem's own speakers at its audience, relative to "
                                     "their level around 1 kHz. The Spectrum also adds every other subsystem "
                                     "that reaches that audience."),
                                  this);
    resultNote->setObjectName(QStringLiteral("resultNoteLabel"));
    resultNote->setWordWrap(true);
    bottomRow->addWidget(resultNote, 1);
    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    bottomRow->addWidget(mButtonBox, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addLayout(bottomRow, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The height the panes below do not need goes to the plot: they hold a few rows and a table of fixed height,
    // and given the rest they showed empty room under a plot squeezed to its least.
    grid->setRowStretch(0, 1);
}

void ApplyAutoEqWidget::updateNoBandsHint()
{
    // An empty text clears the hint as soon as the table has a band.
    mNoBandsHint->setText(mEqModel->rowCount() == 0 ? noEqComputedYet() : QString());
}

void ApplyAutoEqWidget::fitTableToBands()
{
    // As high as the most bands it shows whole, however many a search found: a table that grew with the bands
    // took its room from the plot above, which shrank under the pointer after each "Recompute". The rows'
    // heights are measured, not assumed, since a style sheet's padding or font makes them higher.
    const int height = Tebik::heightForRows(mEqTable, kApplyShownBands);
    // Setting the height can show or hide the scroll bar, and that leads back here through the
    // event filter. Skipping the call when nothing would change ends that round. The minimum is
    // compared too, because a height the layout happened to give is not yet a fixed one.
    if (height != mEqTable->height() || height != mEqTable->minimumHeight())
        mEqTable->setFixedHeight(height);
}

// Watches the sideways scroll bar, whose coming and going changes the room left for the rows. The
// event is only observed and goes on to the base class.
bool ApplyAutoEqWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mEqTable->horizontalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        fitTableToBands();
    return QWidget::eventFilter(watched, event);
}

int ApplyAutoEqWidget::targetKind() const
{
    return mApplyToSelector->currentIndex();
}

void ApplyAutoEqWidget::setModelCurveColor(const QColor &colour)
{
    // Stored even if the curve does not exist yet, since setUp() takes its pen and brush from
    // these members when it adds the curves.
    mModelCurveColor = colour;
    if (mModelCurve) {
        const QPair<QPen, QBrush> pen = Tebik::curvePen(colour);
        mPlot->setCurvePen(mModelCurve, pen.first);
        mModelCurve->setBrush(pen.second);
    }
}

void ApplyAutoEqWidget::setFirCurveColor(const QColor &colour)
{
    mFirCurveColor = colour;
    if (mFirCurve) {
        const QPair<QPen, QBrush> pen = Tebik::curvePen(colour);
        mPlot->setCurvePen(mFirCurve, pen.first);
        mFirCurve->setBrush(pen.second);
    }
}

void ApplyAutoEqWidget::setTargetCurveColor(const QColor &colour)
{
    mTargetCurveColor = colour;
    if (mTargetCurve)
        mPlot->setCurvePen(mTargetCurve, QPen(colour));
}

void ApplyAutoEqWidget::setResultCurveColor(const QColor &colour)
{
    mResultCurveColor = colour;
    // The same pen as in setUp(), apart from the colour; a new width or join has to be changed in
    // both places or the curve will look different after a recolouring.
    if (mResultCurve)
        mPlot->setCurvePen(mResultCurve, QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

// Opens a subsystem, or closes the page for null. The former object's connections go first, then
// the curves are drawn, the channels gathered and a target chosen.
void ApplyAutoEqWidget::setAutoEqObject(Tebil::AutoEqObject *object)
{
    // Refreshed before anything else because the model of associated channels built below filters
    // this list.
    mChannelList->refresh();
    for (const QMetaObject::Connection &connection : qAsConst(mObjectConnections))
        disconnect(connection);
    mObjectConnections.clear();
    mObject = object;
    if (!object) {
        mAssociated.reset();
        mAssociatedChannelsView->setModel(nullptr);
        return;
    }

    // A ready curve is drawn at once, which also clears a busy flag left by the former object.
    // Otherwise the page stays busy until the object reports a change of "calc.model_curve".
    if (object->isModelCurveReady())
        updateModelCurve();
    else
        onModelCurveComputationStarted();
    updateTargetCurve();
    updateResultCurve();

    mObjectConnections << connect(object, &Tebil::AutoEqObject::modelCurveComputationStarted, this,
                                  &ApplyAutoEqWidget::onModelCurveComputationStarted);
    mObjectConnections << connect(object, &Tebil::AbstractPersistentObject::somethingChanged, this,
                                  &ApplyAutoEqWidget::onAutoEqObjectChanged);

    mAssociated.reset(new ChannelAssociatedModel(mManager ? mManager->configRepo() : nullptr, mChannelList, object));
    mAssociated->requiresFir = true;
    mAssociated->rebuild();
    mAssociatedChannelsView->setModel(mAssociated.get());

    // Tries the targets from the most demanding down. If one speaker cannot be served through an
    // input FIR, the channels are gathered again without that demand, and if one still fails, the
    // virtual matrix remains. Two connected speakers, one of them without an input FIR, thus give
    // ConnectedDsps; an unconnected one gives VirtualMatrix.
    int kind = InputFirs;
    if (!mAssociated->unsupportedSystems().isEmpty()) {
        mAssociated->requiresFir = false;
        mAssociated->rebuild();
        kind = mAssociated->unsupportedSystems().isEmpty() ? ConnectedDsps : VirtualMatrix;
    }
    // The selector reports only a change of index, so when the kind stays the same the pages must
    // be updated by hand for the new object.
    if (mApplyToSelector->currentIndex() != kind)
        mApplyToSelector->setCurrentIndex(kind);
    else
        updateApplyPages();
    updateMaximumEqCount();
}

void ApplyAutoEqWidget::onApplyTargetChanged(int index)
{
    // First, because it regathers the associated channels for the new kind, and the count and the
    // messages that follow are taken from them.
    updateApplyPages();
    updateMaximumEqCount();
    updateResultCurve();
    // Starts the free choice from the subsystem's own channels. Changing the selection runs
    // updateMaximumEqCount() again, this time with these channels.
    if (index == SelectedChannels)
        selectAssociatedChannels();
}

void ApplyAutoEqWidget::onAutoEqObjectChanged(const QString &column)
{
    // The result is the model curve with the EQ on it, so both are redrawn; a change of the target
    // response alone moves neither.
    if (column == QLatin1String("calc.model_curve")) {
        updateModelCurve();
        updateResultCurve();
    }
    if (Tebil::AutoEqObject::isTargetResponseColumn(column))
        updateTargetCurve();
}

void ApplyAutoEqWidget::updateApplyPages()
{
    const int kind = targetKind();
    // For kinds in selector order this gives the pages 0, 1, 1, 2.
    mApplyStack->setCurrentIndex(kind == VirtualMatrix ? 0 : kind == SelectedChannels ? 2 : 1);
    mIirFirStack->setCurrentIndex(kind == InputFirs ? 1 : 0);
    if (mAssociated) {
        // The flag is set before the rebuild that reads it; the other way round, the channels
        // would be gathered for the former target.
        mAssociated->requiresFir = kind == InputFirs;
        mAssociated->rebuild();
    }
    mPlot->setEqShown(kind != InputFirs);
    mFirCurve->setVisible(kind == InputFirs);
    // The FIRs are not kept up to date while another target is chosen, so they are designed anew
    // on coming back to this one.
    if (kind == InputFirs)
        updateFirFilters();
    updateOkButton();
    mPlot->replot();
}

// Lists the channels the EQ goes to. Depending on the kind the indexes belong to different models,
// so they should be read through deviceOfIndex() and channelOfIndex() and not by row. For the
// virtual matrix the list is empty.
QModelIndexList ApplyAutoEqWidget::targetChannels() const
{
    QModelIndexList channels;
    const int kind = targetKind();
    if ((kind == InputFirs || kind == ConnectedDsps) && mAssociated) {
        for (int row = 0; row < mAssociated->rowCount(); ++row)
            channels << mAssociated->index(row, 0);
    } else if (kind == SelectedChannels) {
        channels = mChannelOverview->selectionModel()->selectedRows(0);
        // Selected rows come in the order of selection; sorted, the writing order does not depend
        // on how the user clicked.
        std::sort(channels.begin(), channels.end(),
                  [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    }
    return channels;
}

void ApplyAutoEqWidget::selectAssociatedChannels()
{
    if (!mObject || !mAssociated)
        return;
    QAbstractItemModel *model = mChannelOverview->model();
    // Collected first and applied in one call, so that the selection changes once and not for each
    // channel.
    QItemSelection selected;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const DspChannelEntry entry{deviceOfIndex(index), channelOfIndex(index)};
        if (mAssociated->channels().contains(entry))
            selected.select(index, index);
    }
    // Replaces whatever was picked before, also when no channel matches and the selection ends up
    // empty.
    mChannelOverview->selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect
                                                             | QItemSelectionModel::Rows);
}

// Limits the number of bands to what the weakest target channel can hold. Channels with 10 and 6
// bands give 6, and a count of 8 in the box drops to 6 with it. Without channels, as for the
// virtual matrix, the limit stays at 20.
void ApplyAutoEqWidget::updateMaximumEqCount()
{
    if (!mObject)
        return;
    int maximum = kApplyMaxEqCount;
    for (const QModelIndex &index : targetChannels()) {
        Tebil::DeviceObject *device = deviceOfIndex(index);
        Tebik::DPreset *preset = device ? device->dspPreset() : nullptr;
        // A channel without a preset sets no limit; writeChannelEqs() passes over it as well.
        if (preset)
            maximum = std::min(maximum, preset->childCount(channelOfIndex(index), eqTag()));
    }
    mBiquadCountBox->setMaximum(maximum);
    updateChannelMessages();
}

// Words the warning for the page in view. It reads the count box's maximum, so
// updateMaximumEqCount() sets that first and then calls this.
void ApplyAutoEqWidget::updateChannelMessages()
{
    const int kind = targetKind();
    if (kind == InputFirs || kind == ConnectedDsps) {
        const bool unsupported = mAssociated && !mAssociated->unsupportedSystems().isEmpty();
        mAssociatedChannelsLabel->setVisible(unsupported);
        if (unsupported) {
            // The names go into a rich-text label.
            const QString names = quotedSortedNames(mAssociated->unsupportedSystems()).toHtmlEscaped();
            mAssociatedChannelsLabel->setText(
                kind == InputFirs
                    ? tr("The speakers %1 do not possess an input FIR and thus cannot be EQed in this setting.").arg(names)
                    : tr("The speakers %1 are not completely connected to a DSP and thus cannot be EQed.").arg(names));
        }
    } else if (kind == SelectedChannels) {
        // The bands in the table are compared with the smallest number offered. With 8 found and 6
        // offered the label turns into an alert, since the last two would not be written to the
        // smallest channel.
        const int used = mEqModel->rowCount();
        const int offered = mBiquadCountBox->maximum();
        mChannelSelectionLabel->setProperty("isAlert", offered < used);
        // A style sheet does not look at a changed property by itself; taking the style off and
        // putting it on again makes the label follow "isAlert".
        mChannelSelectionLabel->style()->unpolish(mChannelSelectionLabel);
        mChannelSelectionLabel->style()->polish(mChannelSelectionLabel);
        if (!mChannelOverview->selectionModel()->hasSelection())
            mChannelSelectionLabel->setText(tr("No channel selected"));
        else if (offered < used)
            mChannelSelectionLabel->setText(
                tr("Some of the selected channels offer only %1 parametric EQs, but %2 are used.").arg(offered).arg(used));
        else
            mChannelSelectionLabel->setText(tr("All selected channels offer at least %1 parametric EQs.").arg(offered));
    }
}

void ApplyAutoEqWidget::onModelCurveComputationStarted()
{
    // Stays set until updateModelCurve() clears it, which happens when the object reports its new
    // curve or another object with a ready one is opened.
    mModelCurveComputing = true;
    mPlot->setEnabled(false);
    updateBusyState();
}

void ApplyAutoEqWidget::updateBusyState()
{
    // Either job blocks the page, and it opens again only when both are done. While both run, the
    // text names the model curve.
    const bool busy = mIirComputing || mModelCurveComputing;
    mPlot->setEnabled(!busy);
    mApplyGroup->setEnabled(!busy);
    mIirGroup->setEnabled(!busy);
    mButtonBox->setEnabled(!busy);
    mBusy->setText(mModelCurveComputing ? tr("Updating Model Curve...") : tr("Finding optimal EQs..."));
    mBusy->setBusy(busy);
}

void ApplyAutoEqWidget::updateOkButton()
{
    // Sets the button's own state, apart from the greying of the whole box: FIRs come from the
    // model curve alone, so a running band search is no reason to hold them back here.
    if (QPushButton *ok = mButtonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(!mModelCurveComputing && (targetKind() == InputFirs || !mIirComputing));
}

void ApplyAutoEqWidget::updateModelCurve()
{
    // Cleared first, because the state updates at the end of this method read the flag.
    mModelCurveComputing = false;
    if (mObject)
        setModelCurveSamples(mModelCurve, mObject->curves());
    // The FIRs were designed for the former curve and have to follow the new one before they are
    // shown or written.
    if (targetKind() == InputFirs)
        updateFirFilters();
    mPlot->replot();
    updateBusyState();
    updateOkButton();
}

void ApplyAutoEqWidget::updateTargetCurve()
{
    if (!mObject)
        return;
    // While the parameters do not fit together, the last curve stays; a later change of a target
    // column tries again.
    if (!mObject->hasValidCutOffFilters()) {
        qDebug().noquote() << "Skipping target curve update: params currently inconsistent";
        return;
    }
    try {
        const Tebik::TargetResponse target(mObject->parameters(), applyDefaultGrid());
        setMagnitudeCurve(mTargetCurve, target, Tebik::eqPlotFrequencies());
    } catch (const std::exception &e) {
        // Unreadable stored bands leave the last target curve in place.
        qDebug().noquote() << "Skipping target curve update:" << e.what();
    }
    mPlot->replot();
}

// Gathers all the search needs from the object and the form. Without an object it returns a
// default request; recompute() does not let it come to that.
Tebik::BiquadFitRequest ApplyAutoEqWidget::fitRequest() const
{
    Tebik::BiquadFitRequest request;
    if (!mObject)
        return request;
    const Tebil::Dad::AutoEqCurves &curves = mObject->curves();
    request.magnitude = curves.modelCurve;
    // The magnitudes and this grid belong together: both come from the object's curves.
    request.sampling = applyGridOf(curves.grid);
    request.numberOfEqs = mBiquadCountBox->value();
    request.biquadTypeChoice = mBiquadTypesBox->currentIndex();
    request.lowestFrequency = mNotBelowBox->value();
    if (mWeightingBox->currentIndex() == 1) {
        try {
            const Tebik::TargetResponse target(mObject->parameters(), applyDefaultGrid());
            const int bins = int(curves.grid.points);
            request.weight.reserve(bins);
            for (int i = 0; i < bins; ++i)
                request.weight.append(std::norm(target.response(i * curves.grid.angularStep)));
        } catch (const std::exception &e) {
            qDebug().noquote() << "No target weighting:" << e.what();
            // Drops weights gathered before the exception, so the request has either a complete
            // set or none. For "Audible Range" it is empty as well.
            request.weight.clear();
        }
    }
    return request;
}

void ApplyAutoEqWidget::recompute()
{
    // One search at a time: a second one would write its bands into the same scratch channel.
    if (!mObject || mIirComputing)
        return;
    mIirComputing = true;
    updateBusyState();
    updateOkButton();
    const Tebik::BiquadFitRequest request = fitRequest();
    // Kept for the handler, because the box's maximum, and with it its value, can change before
    // the search ends.
    const int count = request.numberOfEqs;
    // A child of the widget: if the page is closed first, the watcher goes with it and the handler
    // does not run.
    auto *watcher = new QFutureWatcher<Tebik::BiquadFitResult>(this);
    // Connected before setFuture(), so that a search which ends at once is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, count] {
        // Deferred, because the watcher is still emitting the signal that brought us here.
        watcher->deleteLater();
        QFuture<Tebik::BiquadFitResult> future = watcher->future();
        try {
            // No result means the search either failed or was cancelled. The two are told apart
            // below: a failure is thrown again by waitForFinished(), so the lines after that call
            // are reached for a cancelled search.
            if (future.resultCount() > 0) {
                storeFittedBiquads(future.result(), count);
                return;
            }
            future.waitForFinished(); // rethrows a failure of the fit
            endFit();
            Q_EMIT fitFailed(tr("The EQ search was cancelled."));
        } catch (const std::exception &e) {
            endFit();
            Q_EMIT fitFailed(tr("The EQ search failed: %1").arg(QString::fromLocal8Bit(e.what())));
        }
    });
    watcher->setFuture(Tebik::startBiquadFit(request));
}

void ApplyAutoEqWidget::storeFittedBiquads(const Tebik::BiquadFitResult &biquads, int count)
{
    if (mScratchPreset) {
        const Tebik::TIAddr channel = applyScratchChannel();
        // The channel gets as many bands as were asked for, even if the search found fewer. With 5
        // asked and 3 found, bands 0 to 2 are written, while 3 and 4 get no values from this
        // search.
        mScratchPreset->setChildCount(channel, eqTag(), count);
        for (int i = 0; i < count && i < int(biquads.size()); ++i) {
            Tebik::TreeItem *item = mScratchPreset->findItem(channel.child(eqTag(), i));
            // An entry of the result may be null; its band is left as it is.
            if (item && biquads[std::size_t(i)])
                biquads[std::size_t(i)]->writeToItem(item);
        }
    }
    // Runs without a scratch preset too, or the page would stay busy for good.
    endFit();
    // The label compares the number of bands in the table, which may just have changed, with what
    // the channels offer.
    updateChannelMessages();
}

// The common end of a search that succeeded, failed or was cancelled. Each way out of the handler
// has to pass here, or the controls stay greyed and recompute() refuses to start again.
void ApplyAutoEqWidget::endFit()
{
    mIirComputing = false;
    updateBusyState();
    updateOkButton();
    updateResultCurve();
}

// Designs the filters for the devices of the present target. The old ones are dropped first, so
// without a ready model curve there are none, and neither the plot nor the writer can use outdated
// taps.
void ApplyAutoEqWidget::updateFirFilters()
{
    mFirFilters.clear();
    if (mObject && mObject->isModelCurveReady()) {
        QList<int> tapCounts;
        for (const QModelIndex &index : targetChannels()) {
            // The number of taps depends on the device type, so devices of one type add the same
            // count. The designs are later looked up by this count, and such devices share one
            // filter.
            if (Tebil::DeviceObject *device = deviceOfIndex(index))
                tapCounts << Tebil::firTapCountForDeviceType(device->deviceTypeId());
        }
        mFirFilters = designModelCurveFirs(mObject->curves(), tapCounts);
    }
    int taps = 0;
    // There may be several designs but there is one curve, so a single one is drawn, with its
    // number of taps in the title.
    if (Tebik::FirFilter *fir = smallestDesignedFir(mFirFilters, &taps)) {
        mFirCurve->setTitle(tr("FIR (%1 Taps)").arg(taps));
        setMagnitudeCurve(mFirCurve, *fir, Tebik::eqPlotFrequencies());
    } else {
        // Empties the curve, or the plot would go on showing a filter that no longer exists.
        mFirCurve->setSamples(QVector<QPointF>());
    }
    updateResultCurve();
}

// Returns the filter whose effect the plot shows. The pointer is borrowed: a FIR belongs to
// mFirFilters, the chain to mIirFilter, and the next redesign or call replaces them, so it should
// not be kept. For FIRs null means that none is designed; for IIR an empty chain comes back
// instead.
const Tebik::Filter *ApplyAutoEqWidget::currentEqFilter()
{
    if (targetKind() == InputFirs)
        return smallestDesignedFir(mFirFilters);
    auto chain = std::make_unique<Tebik::SerialFilter>(applyDefaultGrid());
    if (mScratchPreset) {
        const Tebik::TIBAList bands{applyScratchChannel(), eqTag(), Tebik::TIBA::Wildcard()};
        for (const Tebik::TIAddr &address : mScratchPreset->addresses(bands)) {
            // A band switched off in the table must not count in the preview.
            if (!mScratchPreset->value(address.child(QStringLiteral("active"))).toBool())
                continue;
            try {
                chain->appendFilter(Tebik::eqBiquadFromItem(mScratchPreset->findItem(address), kApplySampleRate));
            } catch (const std::exception &e) {
                // An unreadable band is left out, and the others still shape the curve.
                qDebug().noquote() << "Band" << address.toString() << "left out:" << e.what();
            }
        }
    }
    // Replaces the chain of the former call, which deletes it along with its filters.
    mIirFilter = std::move(chain);
    return mIirFilter.get();
}

void ApplyAutoEqWidget::updateResultCurve()
{
    // Fetched before the test for an object, so that the curve's visibility is set in either case:
    // it is hidden when no FIR could be designed.
    const Tebik::Filter *filter = currentEqFilter();
    mResultCurve->setVisible(filter != nullptr);
    if (!mObject || !filter) {
        mPlot->replot();
        return;
    }
    QVector<double> x;
    QVector<double> y;
    eqResultCurve(mObject->curves(), *filter, x, y);
    mResultCurve->setSamples(x, y);
    mPlot->replot();
}

// Gives the reason why apply() would have nothing to write, or an empty string if there is
// something. It covers the object, the channels and the filters, but not whether the virtual
// matrix has the output.
QString ApplyAutoEqWidget::nothingToApply() const
{
    if (!mObject)
        return tr("No auto EQ is open.");
    const int kind = targetKind();
    if (kind == InputFirs) {
        const QModelIndexList channels = targetChannels();
        // One channel with a designed filter is enough; writeInputFirs() passes over the others.
        const bool written = std::any_of(channels.cbegin(), channels.cend(),
                                         [this](const QModelIndex &index) { return designedFirFor(index); });
        return written ? QString() : tr("None of the channels of these speakers takes an input FIR.");
    }
    // The virtual matrix has no channel list, so an empty one is no obstacle there.
    if (kind != VirtualMatrix && targetChannels().isEmpty())
        return tr("No channel is chosen to take the EQ.");
    if (!mScratchPreset || mScratchPreset->childCount(applyScratchChannel(), eqTag()) == 0)
        return noEqComputedYet();
    return QString();
}

// Finds the filter made for the channel's device by its tap count. A filter returned also means
// that the device and its preset exist, which writeInputFirs() relies on.
const Tebik::FirFilter *ApplyAutoEqWidget::designedFirFor(const QModelIndex &channel) const
{
    Tebil::DeviceObject *device = deviceOfIndex(channel);
    if (!device || !device->dspPreset())
        return nullptr;
    const auto fir = mFirFilters.find(Tebil::firTapCountForDeviceType(device->deviceTypeId()));
    return fir == mFirFilters.end() ? nullptr : fir->second.get();
}

void ApplyAutoEqWidget::apply()
{
    if (!mObject)
        return;
    switch (targetKind()) {
    case VirtualMatrix:
        writeVirtualMatrix();
        break;
    case InputFirs:
        writeInputFirs();
        break;
    // Connected DSPs and selected channels are written alike; they differ in what targetChannels()
    // returns.
    default:
        writeChannelEqs();
        break;
    }
}

void ApplyAutoEqWidget::writeVirtualMatrix()
{
    Tebik::DPreset *matrix = mManager ? Tebil::virtualMatrixPresetOf(mManager->presetsModel()) : nullptr;
    // The subsystem's row is its output in the matrix: the one in row 2 goes to output address 2,
    // which the warning below calls number 3. A negative row means that the object is not in its
    // model.
    const int row = mObject->row();
    if (!matrix || !mScratchPreset || row < 0)
        return;
    const Tebik::TIAddr output = Tebik::deviceOutputAddr(row);
    if (!matrix->contains(output)) {
        qWarning().noquote() << "The virtual matrix has no output" << row + 1 << "for" << mObject->name();
        return;
    }
    // Copies the scratch channel's bands to that output; other parts of the matrix are not named
    // here.
    Tebik::copyChildren(*mScratchPreset, applyScratchChannel(), *matrix, output, eqTag());
}

void ApplyAutoEqWidget::writeInputFirs()
{
    if (!mAssociated)
        return;
    for (int row = 0; row < mAssociated->rowCount(); ++row) {
        const QModelIndex index = mAssociated->index(row, 0);
        const Tebik::FirFilter *fir = designedFirFor(index);
        if (!fir)
            continue;
        // Neither the device nor the preset is tested, because designedFirFor() returns null when
        // one of them is missing.
        Tebik::DPreset *preset = deviceOfIndex(index)->dspPreset();
        // A channel whose preset has no item for the filter is passed over, and the remaining
        // channels still get theirs.
        if (Tebik::TreeItem *item = preset->findItem(channelOfIndex(index).child(QStringLiteral("fir"), 0)))
            Tebik::storeFirTaps(fir, item);
    }
}

void ApplyAutoEqWidget::writeChannelEqs()
{
    if (!mScratchPreset)
        return;
    const Tebik::TIBAList sourcePattern{applyScratchChannel(), eqTag(), Tebik::TIBA::Wildcard()};
    const QList<Tebik::TIAddr> sourceBands = mScratchPreset->addresses(sourcePattern);
    // Only these five values are written to a band; anything else stored in it keeps the device's
    // own setting.
    static const QStringList copied{QStringLiteral("active"), QStringLiteral("eqtype"), QStringLiteral("frequency"),
                                    QStringLiteral("gain"), QStringLiteral("quality")};
    for (const QModelIndex &index : targetChannels()) {
        Tebil::DeviceObject *device = deviceOfIndex(index);
        Tebik::DPreset *preset = device ? device->dspPreset() : nullptr;
        if (!preset)
            continue;
        // The wildcard matches each band the channel has, so the loop below goes by the room on
        // the device and not by the number of bands found.
        const Tebik::TIBAList pattern{channelOfIndex(index), eqTag(), Tebik::TIBA::Wildcard()};
        const QList<Tebik::TIAddr> bands = preset->addresses(pattern);
        for (int n = 0; n < bands.size(); ++n) {
            // Bands are paired by position. With 5 found and 8 on the channel, 0 to 4 are
            // overwritten and 5 to 7 switched off. With 4 on the channel, the fifth found band is
            // not written.
            if (n < sourceBands.size()) {
                for (const QString &tag : copied)
                    preset->setValue(bands.at(n).child(tag), mScratchPreset->value(sourceBands.at(n).child(tag)));
            } else {
                // Leftover bands are switched off so that an earlier EQ does not add to the new
                // one; their other values stay.
                preset->setValue(bands.at(n).child(QStringLiteral("active")), false);
            }
        }
    }
}

} // namespace Dad
} // namespace Zuv
