/*
 * Binds one automatic EQ to a form: input boxes reach the object's properties by name through the
 * connector, while the bands take a longer way. They are edited in a scratch preset, whose change
 * signals make storeEqTable() copy the whole list into the object; loadEqTable() goes the other
 * way with mLoading set, so that filling the table is not stored again. The object's change signal
 * feeds onObjectChanged(), which updates the plot. setObject() ties both sides together and must
 * load the characteristics before the orders, as the list of orders depends on them.
 */
#include "zuv/dadui/autoeq/modelcurvewidget.h"

#include "zuv/dadui/autoeq/autoeqparameterflows.h"
#include "zuv/dadui/autoeq/modelcurveplot.h"
#include "zuv/dadui/curvefunctions.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariosimulation.h"

#include "tebik/config/deviceconfigrepo.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/eq/eqcopypastemanager.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/eq/styledeqtabledelegate.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"
#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"

#include <QDebug>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Zuv {
namespace Dad {

namespace {

constexpr int kModelScratchConfigType = 6504;

// The one channel of the scratch preset that holds the bands. The table model, storeEqTable() and
// loadEqTable() must all use this address, or edits would go to one channel and be read from
// another.
Tebik::TIAddr modelScratchChannel()
{
    return Tebik::deviceInputAddr(0);
}

//! Refills an order box for the characteristic shown in charBox; a fallback is selected with signals.
void refillOrderBox(QComboBox *orderBox, QComboBox *charBox)
{
    fillFilterOrderBox(orderBox, charBox->currentData().toInt());
}

} // namespace

ModelCurveWidget::ModelCurveWidget(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : QWidget(parent)
{
    // The form comes first: the connections and bindings below take its widgets as arguments, and
    // they are null until buildForm() has run.
    buildForm();
    mConnector = new WidgetModelConnector(this);
    const Tebik::DeviceConfigRepo *repository = manager ? manager->configRepo() : nullptr;
    // Without a repository there is no scratch preset: the table model then gets no preset, and
    // storeEqTable() and loadEqTable() return at once.
    mScratchPreset = repository ? repository->createPreset(kModelScratchConfigType, this) : nullptr;
    mEqModel = new Tebik::DynamicEqTableModel(this);

    connect(mContinueButton, &QPushButton::clicked, this, &ModelCurveWidget::continueRequested);

    if (manager && manager->listenerObjectsModel()) {
        mListenerSelector->setModel(manager->listenerObjectsModel());
        mListenerSelector->setModelColumn(2);
    }
    // addItems() leaves the item data empty, and an empty value reads as 0 through toInt(); with
    // data set, refillOrderBox() can tell the characteristics apart.
    setIndexAsItemData(mLpCharBox);
    setIndexAsItemData(mHpCharBox);

    setupCompactTableView(mEqTable);
    if (mScratchPreset)
        mEqModel->setPreset(mScratchPreset, modelScratchChannel());
    mEqTable->setModel(mEqModel);
    auto *delegate = new Zuv::Sui::StyledEqTableDelegate(mEqTable);
    // The delegate draws each band's on/off cell as its button; without it the cell prints "true".
    mEqTable->setItemDelegate(delegate);
    mEqTable->setRelativeColumnWidths(mColumnWidths);
    mPlot->setModel(mEqModel);
    auto *copyPaste = new Zuv::Sui::EqCopyPasteManager(0, repository, mEqModel, 0, this);
    copyPaste->installOn(mEqTable);

    if (mScratchPreset) {
        connect(mScratchPreset, &Tebik::DPreset::valueChanged, this, &ModelCurveWidget::storeEqTable);
        connect(mScratchPreset, &Tebik::DPreset::structureChanged, this, &ModelCurveWidget::storeEqTable);
        connect(mScratchPreset, &Tebik::DPreset::presetChanged, this, &ModelCurveWidget::storeEqTable);
    }
    connect(mEqModel, &QAbstractItemModel::rowsInserted, this, &ModelCurveWidget::updateAddEqButton);
    connect(mEqModel, &QAbstractItemModel::rowsRemoved, this, &ModelCurveWidget::updateAddEqButton);
    connect(mEqModel, &QAbstractItemModel::modelReset, this, &ModelCurveWidget::updateAddEqButton);
    connect(mAddEqButton, &QPushButton::clicked, mEqModel, [this] { mEqModel->appendItem(); });
    connect(mSaveButton, &QPushButton::clicked, this, &ModelCurveWidget::saveParameters);
    connect(mLoadButton, &QPushButton::clicked, this, &ModelCurveWidget::loadParameters);
    connect(mHpCharBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ModelCurveWidget::updateLowCutOffOrders);
    connect(mLpCharBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ModelCurveWidget::updateHighCutOffOrders);
    // Hovering works both ways: the band under the mouse in the table is highlighted in the plot,
    // and the one in the plot is marked in the table.
    connect(delegate, &Zuv::Sui::StyledEqTableDelegate::elementHovered, mPlot, &Tebik::EqGui::setHighlightedEq);
    connect(mPlot, &Tebik::EqGui::eqHovered, mEqModel, &Tebik::EqTableModel::setHoveredEq);

    // Each string names the property of the object that the box edits; a box left unbound here
    // would neither load in setObject() nor store its edits.
    mConnector->bindDoubleSpinBox(QStringLiteral("low_cut_off_freq"), mHpFreqBox);
    mConnector->bindComboBox(QStringLiteral("low_cut_off_filter_char"), mHpCharBox);
    mConnector->bindComboBox(QStringLiteral("low_cut_off_order"), mHpOrderBox);
    mConnector->bindDoubleSpinBox(QStringLiteral("slope_db_octave"), mSlopeBox);
    mConnector->bindDoubleSpinBox(QStringLiteral("high_cut_off_freq"), mLpFreqBox);
    mConnector->bindComboBox(QStringLiteral("high_cut_off_filter_char"), mLpCharBox);
    mConnector->bindComboBox(QStringLiteral("high_cut_off_order"), mLpOrderBox);
    mConnector->bindSpinBox(QStringLiteral("log_smooth_bw_oct_fraction"), mSmoothingBox);
    mConnector->bindDoubleSpinBox(QStringLiteral("max_boost_db"), mMaxBoostBox);
    mConnector->bindComboBox(QStringLiteral("listener_object_id"), mListenerSelector);

    updateAddEqButton();
    updateFileButtons();
}

ModelCurveWidget::~ModelCurveWidget()
{
    // The base class would cut this connection only after the members are destroyed; cutting it
    // here keeps onObjectChanged() from running on a half-destroyed page.
    disconnect(mObjectConnection);
}

void ModelCurveWidget::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Dad__ModelCurveWidget"));
    setWindowTitle(tr("Form"));
    resize(1011, 552);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    mPlot = new ModelCurvePlot(this);
    mPlot->setObjectName(QStringLiteral("plot"));
    mPlot->setMinimumHeight(200);
    mPlot->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    // Grid plan: the plot spans both columns of row 0, the target box fills rows 1 and 2 on the
    // left, the source and algorithm boxes share them on the right, and the file and continue
    // buttons take row 3.
    grid->addWidget(mPlot, 0, 0, 1, 2);

    auto *targetBox = new QGroupBox(tr("Target Curve"), this);
    targetBox->setObjectName(QStringLiteral("targetCurveBox"));
    auto *targetLayout = new QHBoxLayout(targetBox);
    auto *hpForm = new QFormLayout;
    auto *lpForm = new QFormLayout;
    // The band table takes the room the setting boxes do not need.
    hpForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    lpForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto frequencyBox = [this](const char *name) {
        auto *box = new Tebik::FrequencyDoubleSpinBox(false, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(20.0, 24000.0);
        return box;
    };
    auto comboBox = [this](const char *name) {
        auto *box = new Tebik::CautiousComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    const QStringList characteristics{tr("Critical"), tr("Bessel"), tr("Butterworth"), tr("Linkwitz-Riley")};
    const QStringList placeholderOrders{tr("12 dB/Oct"), tr("24 dB/Oct"), tr("36 dB/Oct"), tr("48 dB/Oct")};
    mHpFreqBox = frequencyBox("hPFreqBox");
    mHpCharBox = comboBox("hPCharBox");
    mHpCharBox->addItems(characteristics);
    mHpOrderBox = comboBox("hPOrderBox");
    mHpOrderBox->addItems(placeholderOrders);
    auto *slope = new Tebik::CautiousDoubleSpinBox(this);
    slope->setObjectName(QStringLiteral("slopeBox"));
    slope->setRange(-20.0, 20.0);
    slope->setSingleStep(0.1);
    slope->setDecimals(1);
    slope->setSuffix(tr(" dB/Oct"));
    mSlopeBox = slope;
    hpForm->addRow(tr("HP Freq."), mHpFreqBox);
    hpForm->addRow(tr("HP Char."), mHpCharBox);
    hpForm->addRow(tr("HP Order"), mHpOrderBox);
    hpForm->addRow(tr("Slope"), mSlopeBox);
    mLpFreqBox = frequencyBox("lPFreqBox");
    mLpCharBox = comboBox("lPCharBox");
    mLpCharBox->addItems(characteristics);
    mLpOrderBox = comboBox("lPOrderBox");
    mLpOrderBox->addItems(placeholderOrders);
    lpForm->addRow(tr("LP Freq."), mLpFreqBox);
    lpForm->addRow(tr("LP Char."), mLpCharBox);
    lpForm->addRow(tr("LP Order"), mLpOrderBox);
    targetLayout->addLayout(hpForm);
    targetLayout->addLayout(lpForm);
    auto *eqColumn = new QVBoxLayout;
    eqColumn->setSpacing(0);
    mEqTable = new Tebik::FixedRelativeColumnSizeTableView(this);
    mEqTable->setObjectName(QStringLiteral("eqTableView"));
    mEqTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mEqTable->setProperty("joinWithBelow", true);
    mEqTable->setProperty("hasHeader", true);
    mAddEqButton = new QPushButton(QIcon::fromTheme(QStringLiteral("circle-add")), tr("Add EQ"), this);
    mAddEqButton->setObjectName(QStringLiteral("addEqButton"));
    mAddEqButton->setProperty("joinWithAbove", true);
    eqColumn->addWidget(mEqTable);
    eqColumn->addWidget(mAddEqButton);
    targetLayout->addLayout(eqColumn, 1);
    grid->addWidget(targetBox, 1, 0, 2, 1);

    auto *sourceBox = new QGroupBox(tr("Source Curve"), this);
    sourceBox->setObjectName(QStringLiteral("srcCurveBox"));
    auto *sourceLayout = new QVBoxLayout(sourceBox);
    mListenerSelector = comboBox("listenerObjectSelector");
    mListenerSelector->setPlaceholderText(tr("Select Audience"));
    sourceLayout->addWidget(mListenerSelector);
    grid->addWidget(sourceBox, 1, 1);

    auto *algorithmBox = new QGroupBox(tr("Algorithm"), this);
    algorithmBox->setObjectName(QStringLiteral("algorithmBox"));
    auto *algorithmForm = new QFormLayout(algorithmBox);
    auto *smoothing = new Tebik::CautiousSpinBox(this);
    smoothing->setObjectName(QStringLiteral("logSmoothingBox"));
    smoothing->setRange(1, 48);
    // Prefix and suffix turn the stored denominator into a fraction: 3 shows as "1 / 3 Octave",
    // and a larger number means a narrower smoothing band.
    smoothing->setPrefix(tr("1 / "));
    smoothing->setSuffix(tr(" Octave "));
    mSmoothingBox = smoothing;
    auto *boost = new Tebik::CautiousDoubleSpinBox(this);
    boost->setObjectName(QStringLiteral("maxBoostBox"));
    boost->setDecimals(1);
    boost->setSuffix(tr(" dB"));
    // With tracking off, typing 12 emits the value 12 once editing ends instead of 1 and then 12,
    // so no intermediate value reaches the object.
    boost->setKeyboardTracking(false);
    mMaxBoostBox = boost;
    algorithmForm->addRow(tr("Smoothing"), mSmoothingBox);
    algorithmForm->addRow(tr("Max Boost"), mMaxBoostBox);
    grid->addWidget(algorithmBox, 2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    mSaveButton = new QPushButton(tr("Save Parameters to File"), this);
    mSaveButton->setObjectName(QStringLiteral("saveButton"));
    mLoadButton = new QPushButton(tr("Load Parameters from File"), this);
    mLoadButton->setObjectName(QStringLiteral("loadButton"));
    mContinueButton = new QPushButton(tr("Continue"), this);
    mContinueButton->setObjectName(QStringLiteral("continueButton"));
    mContinueButton->setFocusPolicy(Qt::TabFocus);
    mContinueButton->setAutoDefault(true);
    mContinueButton->setDefault(false);
    mContinueButton->setProperty("important", true);
    mContinueButton->setProperty("ziz4_style", QStringLiteral("accent"));
    buttons->addWidget(mSaveButton);
    buttons->addWidget(mLoadButton);
    buttons->addStretch();
    buttons->addWidget(mContinueButton);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);

    QWidget *order[] = {mHpFreqBox, mHpCharBox, mHpOrderBox, mSlopeBox, mLpFreqBox, mLpCharBox,
                        mLpOrderBox, mListenerSelector, mSmoothingBox, mMaxBoostBox, mContinueButton};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The object is held by a QPointer, so the page neither owns it nor keeps a dangling pointer when
// it is deleted. Calling this again with the current object reloads the form, which is how
// loadParameters() brings a file's values on screen.
void ModelCurveWidget::setObject(Tebil::AutoEqObject *object)
{
    mConnector->setObject(object, QString());
    // Reloading the characteristics refills the order boxes; only then can the orders load.
    mConnector->updateWidgets();
    {
        // Signals are blocked so that an order picked as fallback during the refill reaches no
        // listener as if it were an edit; the stored orders follow right after.
        const QSignalBlocker lp(mLpOrderBox);
        const QSignalBlocker hp(mHpOrderBox);
        refillOrderBox(mLpOrderBox, mLpCharBox);
        refillOrderBox(mHpOrderBox, mHpCharBox);
    }
    mConnector->updateWidget(mLpOrderBox);
    mConnector->updateWidget(mHpOrderBox);

    // The earlier object must be let go first, or its changes would keep driving this page; on the
    // first call the connection is empty and this does nothing.
    disconnect(mObjectConnection);
    mObject = object;
    updateFileButtons();
    if (!object)
        return;
    mObjectConnection = connect(object, &Tebil::AbstractPersistentObject::somethingChanged, this,
                                &ModelCurveWidget::onObjectChanged);
    // Without a finished model curve the plot gets an empty set, so the earlier object's curves do
    // not stay on screen.
    if (object->isModelCurveReady())
        mPlot->setCurves(object->curves());
    else
        mPlot->setCurves(Tebil::Dad::AutoEqCurves());
    if (object->hasValidCutOffFilters()) {
        // A failure is logged with the object's name and does not leave setObject(), so the
        // computation below is still watched.
        try {
            const Tebik::AutoEqConfig parameters = object->parameters();
            // The bands go into the table, as setParameters() drops them; the plot sees them
            // through the shared table model.
            loadEqTable(parameters.biquads);
            mPlot->setParameters(parameters);
        } catch (const std::exception &e) {
            qWarning().noquote() << "The automatic EQ" << object->name() << "has unusable bands:" << e.what();
        }
    }
    mPlot->watchComputation(object->computationWatcher());
}

void ModelCurveWidget::onObjectChanged(const QString &column)
{
    if (!mObject)
        return;
    // A new model curve only replaces the curves; a change of any other column may move the
    // target, so the parameters are read again.
    if (column == QLatin1String("calc.model_curve")) {
        mPlot->setCurves(mObject->curves());
        return;
    }
    if (mObject->hasValidCutOffFilters()) {
        try {
            // The bands in the table are left as they are, so an edit that storeEqTable() has just
            // stored does not refill the table under the user.
            mPlot->setParameters(mObject->parameters());
        } catch (const std::exception &e) {
            qWarning().noquote() << "The automatic EQ" << mObject->name() << "has unusable bands:" << e.what();
        }
    }
}

void ModelCurveWidget::storeEqTable()
{
    if (mLoading || !mObject || !mScratchPreset)
        return;
    const Tebik::TreeItem *channel = mScratchPreset->findItem(modelScratchChannel());
    // The whole list is replaced, not just the edited band: with five bands, a change to the third
    // writes all five.
    if (channel)
        mObject->setBiquads(Tebik::eqBandsFromItem(*channel));
}

void ModelCurveWidget::loadEqTable(const QList<Tebik::EqBand> &bands)
{
    if (!mScratchPreset)
        return;
    // Resizing and filling can raise change signals at each step; without the flag storeEqTable()
    // would copy half-filled lists into the object.
    mLoading = true;
    Tebik::TreeItem *channel = mScratchPreset->findItem(modelScratchChannel());
    if (channel) {
        // The count comes first, since the loop can only look up bands that exist; a shorter list
        // also removes the surplus ones.
        channel->setChildCount(QStringLiteral("eq"), bands.size());
        for (int i = 0; i < bands.size(); ++i) {
            if (Tebik::TreeItem *band = mScratchPreset->findItem(modelScratchChannel().child(QStringLiteral("eq"), i)))
                Tebik::eqBandToItem(bands.at(i), *band);
        }
    }
    mLoading = false;
}

void ModelCurveWidget::updateAddEqButton()
{
    mAddEqButton->setEnabled(mEqModel->canAppendItem());
}

void ModelCurveWidget::updateLowCutOffOrders()
{
    // Signals stay on here, unlike in setObject(): if the new characteristic lacks the old order,
    // the fallback is a real change and the listeners of the order box have to hear of it.
    refillOrderBox(mHpOrderBox, mHpCharBox);
}

void ModelCurveWidget::updateHighCutOffOrders()
{
    refillOrderBox(mLpOrderBox, mLpCharBox);
}

void ModelCurveWidget::updateFileButtons()
{
    // A file is read into and written from the shown object only.
    mSaveButton->setEnabled(mObject);
    mLoadButton->setEnabled(mObject);
}

void ModelCurveWidget::loadParameters()
{
    const std::optional<Tebik::AutoEqConfig> loaded = loadAutoEqParameters(this, mObject);
    // No result means there is nothing to show; the object is checked again because it may have
    // been deleted before the call returned.
    if (!loaded || !mObject)
        return;
    setObject(mObject);
}

void ModelCurveWidget::saveParameters()
{
    saveAutoEqParameters(this, mObject);
}

} // namespace Dad
} // namespace Zuv
