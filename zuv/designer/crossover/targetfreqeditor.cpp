/*
 * Edits the global FIR target stored below a preset's base address: a measured curve chosen by id,
 * an offset gain, and a list of EQ bands shown in a table and a plot. The preset holds the state,
 * and the choosing, importing and normalizing handlers only write values to it. The selection and
 * the drawn curve follow from the preset's change signals. A full reload runs when the preset is
 * set, when it changes as a whole or when its device structure changes, and it also decides which
 * controls are visible. Until setPreset() has been called there is no preset, and the handlers
 * that need one return early.
 */
#include "zuv/designer/crossover/targetfreqeditor.h"

#include "zuv/designer/designerresources.h"
#include "zuv/designer/developertablemodels.h"
#include "zuv/designer/measurements/measurementcleanupdialog.h"
#include "zuv/designer/plots/targetfrplot.h"
#include "zuv/tools/measurementimport.h"

#include "tebil/curves/meanmagnitude.h"
#include "tebil/db/models/flatextrarowmeasurementlistmodel.h"
#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/designer/presetmanager.h"

#include "zuv/designer/numberbox.h"

#include "tebik/binpreset/presetlookups.h"
#include "tebik/dsp/complexcurve.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/eq/eqcopypastemanager.h"
#include "tebik/widgets/eq/eqtabledelegate.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Child of the base address that holds the whole target; the two tags below are its direct
// children, and the code treats a measurement id of 0 as no curve.
const QString kTargetTag = QStringLiteral("global-fir-target");
const QString kTargetMeasurementId = QStringLiteral("measurement-id");
const QString kTargetOffsetGain = QStringLiteral("offset-gain");
//! ln(10) / 20 in single precision: expf(dB * this) is the linear factor of a level.
constexpr float kTargetDbToFactor = 0.115129255f;

} // namespace

// The selector, offset box and the New, Normalize and Clean Up buttons are children of mContainer,
// so reload() can hide them with one call. The plot, table and add button belong to the editor
// itself and are shown or hidden separately. The column fractions add up to 1, so the six columns
// fill the table's width.
TargetFrEqEditor::TargetFrEqEditor(PresetManager *presetManager, QWidget *parent)
    : QWidget(parent)
    , mColumnFractions{0.09, 0.3, 0.22, 0.15, 0.15, 0.09}
    , mContainer(new QWidget(this))
    , mSelector(new Tebik::CautiousComboBox(mContainer))
    , mNewButton(new QPushButton(tr("New"), mContainer))
    , mPlot(new TargetFrPlot(this))
    , mTableView(new QTableView(this))
    , mAddButton(new QPushButton(tr("Add Target Response EQ"), this))
    , mOffsetBox(Zuv::Designer::newNumberBox(mContainer))
    , mNormalizeButton(new QPushButton(tr("Normalize"), mContainer))
    , mCleanUpButton(new QPushButton(tr("Clean Up"), mContainer))
    , mManager(presetManager)
    , mMeasurements(presetManager->extraMeasurementModel())
    , mSelectorModel(new Tebil::FlatExtraRowMeasurementListModel(mMeasurements, this))
    , mEqModel(new DeveloperEqTableModel(this))
{
    Zuv::Designer::initDesignerResources();
    setObjectName(QStringLiteral("TargetFrEqEditor"));
    mSelector->setObjectName(QStringLiteral("targetSelector"));
    mNewButton->setObjectName(QStringLiteral("newButton"));
    mPlot->setObjectName(QStringLiteral("targetPlot"));
    mTableView->setObjectName(QStringLiteral("eqTableView"));
    mAddButton->setObjectName(QStringLiteral("addEqButton"));
    mOffsetBox->setObjectName(QStringLiteral("offsetGainBox"));
    mNormalizeButton->setObjectName(QStringLiteral("normalizeButton"));
    mCleanUpButton->setObjectName(QStringLiteral("cleanUpButton"));

    const QIcon plus(QStringLiteral(":/icons-mono/plus32.png"));
    mNewButton->setIcon(plus);
    mAddButton->setIcon(plus);
    mCleanUpButton->setIcon(QIcon(QStringLiteral(":/hmxdeveloper/cleanup.png")));
    mCleanUpButton->setToolTip(tr("Remove unused curves from project"));
    mOffsetBox->setSuffix(tr(" dB"));

    mSelector->setModel(mSelectorModel);
    // Column 1 is what the user reads; chooseTarget() takes the id from column 0 of the same row.
    mSelector->setModelColumn(1);
    mPlot->setFixedHeight(220);

    auto *grid = new QGridLayout(mContainer);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(mSelector, 0, 0);
    grid->addWidget(mCleanUpButton, 0, 1);
    grid->addWidget(mNewButton, 0, 2);
    auto *offsetForm = new QFormLayout;
    offsetForm->addRow(tr("Offset Gain"), mOffsetBox);
    grid->addLayout(offsetForm, 1, 0);
    grid->addWidget(mNormalizeButton, 1, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(mContainer);
    layout->addWidget(mPlot);
    layout->addWidget(mTableView);
    layout->addWidget(mAddButton);

    // The look of the Designer's EQ tables.
    mTableView->setItemDelegate(new Tebik::EqTableDelegate(mTableView));
    mTableView->setSelectionMode(QAbstractItemView::NoSelection);
    mTableView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    mTableView->setFocusPolicy(Qt::NoFocus);
    mTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTableView->horizontalHeader()->setSectionsClickable(false);
    mTableView->verticalHeader()->hide();
    mTableView->verticalHeader()->setDefaultSectionSize(25);
    // Resize events of the table arrive at its viewport, so the filter sits there. It must stay
    // installed because the header sections are fixed below and get their widths only from
    // eventFilter().
    mTableView->viewport()->installEventFilter(this);
    mTableView->setModel(mEqModel);
    mTableView->setMinimumHeight(100);
    mTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // Plot and table share one model, so an EQ change made through either shows in both without
    // passing through this class.
    mPlot->setModel(mEqModel);

    connect(mEqModel, &QAbstractItemModel::rowsInserted, this, &TargetFrEqEditor::updateAddButton);
    connect(mEqModel, &QAbstractItemModel::rowsRemoved, this, &TargetFrEqEditor::updateAddButton);
    connect(mEqModel, &QAbstractItemModel::modelReset, this, &TargetFrEqEditor::updateAddButton);
    // A reset makes the combo box lose its current row, so the row is looked up again from the id
    // in the preset.
    connect(mSelectorModel, &QAbstractItemModel::modelReset, this, &TargetFrEqEditor::selectCurrentTarget);
    // The activated signal comes from user choices only. With currentIndexChanged, the
    // setCurrentIndex() call in selectCurrentTarget() would lead back into a preset write.
    connect(mSelector, QOverload<int>::of(&QComboBox::activated), this, &TargetFrEqEditor::chooseTarget);
    connect(mNewButton, &QPushButton::clicked, this, &TargetFrEqEditor::importTargetCurve);
    connect(mCleanUpButton, &QPushButton::clicked, this, &TargetFrEqEditor::cleanUp);
    connect(mNormalizeButton, &QPushButton::clicked, this, &TargetFrEqEditor::normalize);
    connect(mAddButton, &QPushButton::clicked, mEqModel, [this] { mEqModel->appendItem(); });
}

TargetFrEqEditor::~TargetFrEqEditor()
{
    // The views let go of the models before these go.
    mTableView->setModel(nullptr);
}

Tebik::TIAddr TargetFrEqEditor::targetAddress() const
{
    return mBase.child(kTargetTag);
}

// The preset and base are stored first because targetAddress() is built from the base, and the
// connector must exist before reload() refreshes it. The offset box is bound by a single tag,
// relative to the connector's base address, so that address is set before the box is connected.
void TargetFrEqEditor::setPreset(Tebik::DPreset *preset, const Tebik::TIAddr &base,
                                 const Tebik::DeviceConfigRepo *repository)
{
    mPreset = preset;
    mBase = base;
    mConnector = new Tebik::UiPresetConnector(preset, this);
    mConnector->setBaseAddress(targetAddress());
    mConnector->connectEditor(mOffsetBox, Tebik::TIAddr{kTargetOffsetGain});
    mConnector->addRangeWidget(mOffsetBox);
    reload();

    connect(preset, &Tebik::DPreset::valueChanged, this, &TargetFrEqEditor::presetValueChanged);
    connect(preset, &Tebik::DPreset::presetChanged, this, &TargetFrEqEditor::reload);
    // The target can appear or vanish when children of a device node change; other structure
    // changes are ignored. The emptiness test has to come first because last() needs at least one
    // element.
    connect(preset, &Tebik::DPreset::structureChanged, this,
            [this](const Tebik::TIAddr &parent, Tebik::ChangeType, const Tebik::TIAddr &) {
                if (!parent.isEmpty() && parent.last().tag == QLatin1String("device"))
                    reload();
            });

    // The manager only asks the repository for a clipboard preset.
    mCopyPasteManager = new Zuv::Sui::EqCopyPasteManager(0, repository, mEqModel, 0, this);
    mCopyPasteManager->installOn(mTableView);
    mCopyPasteManager->installOn(mPlot);
}

void TargetFrEqEditor::setOutputCurves(std::shared_ptr<const TargetFrCachedForPlot> curves)
{
    mPlot->setChannelSeries(std::move(curves));
}

void TargetFrEqEditor::setOutputCurveVisible(bool visible, int output)
{
    mPlot->setChannelVisible(visible, output);
}

// Brings every control in line with the preset. Without a target node the table, add button and
// container are hidden and the EQ model is detached from the preset. The plot stays visible, as it
// also carries the output curves.
void TargetFrEqEditor::reload()
{
    if (!mPreset)
        return;
    mConnector->refreshAll();
    const bool hasTarget = mPreset->contains(targetAddress());
    mTableView->setVisible(hasTarget);
    mAddButton->setVisible(hasTarget);
    mContainer->setVisible(hasTarget);
    if (hasTarget) {
        mEqModel->setPreset(mPreset, targetAddress());
        updateEnabled();
        selectCurrentTarget();
    } else {
        mEqModel->setPreset(nullptr, Tebik::TIAddr());
    }
}

// Handles only values below the base address and picks the action by the last tag. A new offset
// gain just redraws the curve, while a new measurement id also changes which controls are enabled
// and which row is selected. EQ values need nothing here, since the table and plot have their own
// model.
void TargetFrEqEditor::presetValueChanged(const Tebik::TIAddr &addr)
{
    if (addr.isEmpty() || !addr.startsWith(mBase))
        return;
    const QString &tag = addr.last().tag;
    if (tag == kTargetOffsetGain) {
        updateTargetCurve();
    } else if (tag == kTargetMeasurementId) {
        updateEnabled();
        selectCurrentTarget();
    }
}

// Gives 0 both without a preset and when the value is absent, so callers can treat all cases of no
// curve alike.
int TargetFrEqEditor::targetId() const
{
    if (!mPreset)
        return 0;
    return Tebik::intValueAt(*mPreset, targetAddress().child(kTargetMeasurementId), 0);
}

// Offset and normalizing act on a measured curve, so both are disabled while the id is 0.
void TargetFrEqEditor::updateEnabled()
{
    const bool curve = targetId() != 0;
    mOffsetBox->setEnabled(curve);
    mNormalizeButton->setEnabled(curve);
}

// An id that is not in the list gives row -1, which clears the selection, and the result is then
// false. The plot is updated in either case, as it depends on the id and not on the row.
bool TargetFrEqEditor::selectCurrentTarget()
{
    const int row = mSelector->findData(targetId(), Tebil::MeasurementListModel::IdRole,
                                        Qt::MatchExactly | Qt::MatchCaseSensitive);
    mSelector->setCurrentIndex(row);
    updateTargetCurve();
    return row >= 0;
}

// Only the id is written. The enabled state, selection and plot follow through
// presetValueChanged(), the same path a change from elsewhere takes.
void TargetFrEqEditor::chooseTarget(int row)
{
    if (!mPreset)
        return;
    const int id = mSelectorModel->index(row, 0).data(Qt::DisplayRole).toInt();
    mPreset->setValue(targetAddress().child(kTargetMeasurementId), id);
}

void TargetFrEqEditor::updateTargetCurve()
{
    const int id = targetId();
    if (id == 0) {
        // An empty curve takes the previous target off the plot.
        mPlot->setTargetResponse(Tebik::ComplexCurve());
        return;
    }
    const Tebik::TIAddr offsetAddr = targetAddress().child(kTargetOffsetGain);
    // A missing offset counts as 0 dB, which gives factor 1 and leaves the curve as measured.
    const float gain = mPreset->contains(offsetAddr) ? mPreset->value(offsetAddr).toFloat() : 0.0f;
    Tebik::ComplexCurve curve = mMeasurements->curve(id);
    const float factor = std::exp(gain * kTargetDbToFactor);
    // Both parts are scaled by the same real factor, so the level moves and the phase stays. An
    // offset of -20 dB gives exp(-2.3026), about 0.1.
    for (std::complex<float> &bin : curve.values)
        bin = std::complex<float>(bin.real() * factor, bin.imag() * factor);
    mPlot->setTargetResponse(curve);
}

void TargetFrEqEditor::importTargetCurve()
{
    const int id = Zuv::Sui::importCurveFiles(tr("Import Target Curve"), mMeasurements, this,
                                              QStringLiteral("measurementPath"));
    // The import goes into the measurement model whether or not the preset has a target; the new
    // curve is selected only if there is a target node to hold its id. A negative id leaves the
    // current choice alone.
    if (id >= 0 && mPreset && mPreset->contains(targetAddress()))
        mPreset->setValue(targetAddress().child(kTargetMeasurementId), id);
}

// Sets the offset that brings the curve's mean level to 0 dB. The mean is taken from the curve
// without the offset, so a second press gives the same value.
void TargetFrEqEditor::normalize()
{
    if (!mPreset)
        return;
    const int id = targetId();
    const std::optional<double> g = Tebil::inverseMeanMagnitude(mMeasurements->curve(id));
    if (!g) {
        // A curve without bins, or with a single bin above -20 dB, has no mean to bring to 0 dB.
        qWarning() << "Target curve" << id << "has no level band to normalise; offset gain unchanged";
        return;
    }
    // The inverse mean is a linear factor and is stored in dB. A mean of 2 gives 0.5, stored as
    // about -6.02 dB, which updateTargetCurve() turns back into a factor of 0.5.
    mPreset->setValue(targetAddress().child(kTargetOffsetGain), 20.0 * std::log10(*g), true);
}

void TargetFrEqEditor::cleanUp()
{
    MeasurementCleanUpDialog dialog(mManager, MeasurementCleanUpDialog::ExtraCurves, this);
    Tebik::Prompt::instance().execDialog(dialog);
}

// Runs after each insertion, removal or reset of the EQ model, so the button follows whether the
// model still accepts another band.
void TargetFrEqEditor::updateAddButton()
{
    mAddButton->setEnabled(mEqModel->canAppendItem());
}

// Shares the viewport width among the columns; 600 pixels become 54, 180, 132, 90, 90 and 54. Each
// width is rounded on its own, so the sum can be slightly off: 97 pixels give 98.
bool TargetFrEqEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mTableView->viewport() && event->type() == QEvent::Resize) {
        const int width = mTableView->viewport()->width();
        for (int i = 0; i < mColumnFractions.size(); ++i)
            mTableView->setColumnWidth(i, int(std::lround(width * mColumnFractions.at(i))));
    }
    // The base implementation returns false, so the viewport still receives the resize event and
    // lays itself out.
    return QObject::eventFilter(watched, event);
}
