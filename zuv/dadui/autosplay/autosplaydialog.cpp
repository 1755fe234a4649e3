/*
 * Lets the user choose the listener areas that a loudspeaker system's splay should cover and tune
 * the parameters of the algorithm behind it. The constructor builds the form, fills the lists,
 * connects the signals and only then loads the algorithm's parameters, as loading relies on those
 * connections. loadParams() and params() mirror each other between an AutoSplayParams and the
 * fields. Both accept() and runTest() pass the fields to the algorithm, while the chosen areas are
 * read through selectedAreas(). The band choice runs through mCenterFrequency, which carries the
 * frequency from one band type to the next.
 */
#include "zuv/dadui/autosplay/autosplaydialog.h"

#include "zuv/dad/audienceinsightofspeakermodel.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebik/preset/signal/din.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/overlays/requestfeedback.h"
#include "tebik/widgets/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>

namespace Zuv {
namespace Dad {

namespace {

// The box is made without a parent and gets one when buildForm() adds it to the form layout.
// Decimals are set before the range because Qt rounds the bounds to them.
QDoubleSpinBox *splayDoubleBox(const char *name, const QString &suffix, int decimals, double minimum,
                               double maximum, double step)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setSuffix(suffix);
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    return box;
}

// The range is set at one decimal, so Qt rounds the upper bound of 99.99 to 100.0 and the box
// spans -100.0 to 100.0 degrees.
QDoubleSpinBox *splayThetaBox(const char *name)
{
    // The toolkit's upper bound stays; only the lower one opens to negative tilts.
    return splayDoubleBox(name, QStringLiteral("°"), 1, -100.0, 99.99, 1.0);
}

} // namespace

AutoSplayDialog::AutoSplayDialog(Tebil::ScenarioDbManager *manager, Tebil::LoudspeakerSystemObject *system,
                                 AutoSplayAlgorithm *algorithm, bool showAlgorithmChoice, QWidget *parent)
    : QDialog(parent)
    , mAlgorithm(algorithm)
{
    buildForm();
    mAreaModel = new AudienceInSightOfSpeakerModel(manager ? manager->listenerObjectsModel() : nullptr, this);
    // The speaker is set before the list is attached, so that selectAll() below can mark the areas
    // in its aim from the start.
    mAreaModel->setSpeaker(system);
    mAreaList->setModel(mAreaModel);
    mAreaList->setModelColumn(2);
    mAreaList->selectAll();
    // The list is most of the dialog: the room its rows leave says what they are for, or how to get one.
    mAreaHint = Tebik::EmptyRoomHint::belowRows(mAreaList);
    updateAreaHint();

    // The row of each entry must equal its band type, because the code below casts currentIndex()
    // straight to a Din type; an entry inserted among them would shift all later ones.
    for (int type = Tebik::Din::Broadband; type <= Tebik::Din::TwentyFourthOctave; ++type)
        mBandType->addItem(Tebik::Din::bandTypeName(type));
    mBandType->setCurrentIndex(0);

    mAlgorithmBox->setVisible(showAlgorithmChoice);

    // The codes do not follow the order of the list: "-3dB / 2x" is the fourth row but has code 0.
    // params() therefore reads the item data, where the row would give 3.
    const std::pair<QString, int> distributions[] = {
        {tr("Constant"), 1},  {tr("-1dB / 2x"), 2}, {tr("-2dB / 2x"), 3}, {tr("-3dB / 2x"), 0},
        {tr("-4dB / 2x"), 4}, {tr("-5dB / 2x"), 5}, {tr("-6dB / 2x"), 6},
    };
    for (const auto &[text, code] : distributions)
        mSplDistri->addItem(text, code);
    Tebik::setUseData(mSplDistri);

    // The band list is filled before the signals are connected, so neither band slot runs here and
    // the frequency is taken from the selected band by hand.
    Tebik::fillBandComboBox(mBandSelector, Tebik::Din::BandType(mBandType->currentIndex()), mCenterFrequency);
    mCenterFrequency = Tebik::Din::centerFrequency(mBandType->currentIndex(), mBandSelector->currentIndex());

    connect(mTestButton, &QPushButton::clicked, this, &AutoSplayDialog::runTest);
    connect(mAreaList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AutoSplayDialog::updateOkButton);
    // A model reset clears the selection without emitting selectionChanged, so the OK button needs
    // this second trigger.
    connect(mAreaModel, &QAbstractItemModel::modelReset, this, &AutoSplayDialog::updateOkButton);
    connect(mAreaModel, &QAbstractItemModel::modelReset, this, &AutoSplayDialog::updateAreaHint);
    connect(mAreaModel, &QAbstractItemModel::rowsInserted, this, &AutoSplayDialog::updateAreaHint);
    connect(mAreaModel, &QAbstractItemModel::rowsRemoved, this, &AutoSplayDialog::updateAreaHint);
    connect(mBandType, qOverload<int>(&QComboBox::currentIndexChanged), this, &AutoSplayDialog::onBandTypeChanged);
    connect(mBandSelector, qOverload<int>(&QComboBox::currentIndexChanged), this, &AutoSplayDialog::onBandChanged);
    connect(mAlgorithmBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AutoSplayDialog::onAlgorithmChanged);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &AutoSplayDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &AutoSplayDialog::reject);

    updateOkButton();
    if (mAlgorithm)
        loadParams(mAlgorithm->params());
    // No signal has reported the starting row, so the visibility is set by hand: row 0, the simple
    // heuristic, hides the optimizer parameters.
    mOptimParamBox->setVisible(mAlgorithmBox->currentIndex() != 0);
}

AutoSplayDialog::~AutoSplayDialog() = default;

void AutoSplayDialog::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Dad__AutoSplayDialog"));
    setWindowTitle(tr("Auto Splay"));
    resize(572, 522);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    mAreaList = new QListView;
    mAreaList->setObjectName(QStringLiteral("audienceAreaList"));
    mAreaList->setSelectionMode(QAbstractItemView::MultiSelection);
    mAlgorithmBox = new QComboBox;
    mAlgorithmBox->setObjectName(QStringLiteral("algorithmBox"));
    mAlgorithmBox->addItems({tr("Simple Heuristic"), tr("Brute Force")});
    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    mOptimParamBox = new QGroupBox(tr("Optimizer Params"));
    mOptimParamBox->setObjectName(QStringLiteral("optimParamBox"));
    grid->addWidget(mAreaList, 0, 0);
    grid->addWidget(mAlgorithmBox, 1, 0);
    grid->addWidget(mButtonBox, 2, 0);
    grid->addWidget(mOptimParamBox, 0, 1, 3, 1);

    auto *vertical = new QVBoxLayout(mOptimParamBox);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    vertical->addLayout(form);
    mTestButton = new QPushButton(QStringLiteral("Test"));
    mTestButton->setObjectName(QStringLiteral("testButton"));
    vertical->addWidget(mTestButton);

    mLoudnessWeight = splayDoubleBox("loudnessWeightDoubleSpinBox", QString(), 2, 0.0, 100.0, 0.1);
    mSpacingDist = splayDoubleBox("spacingDistDoubleSpinBox", QStringLiteral(" m"), 2, 0.01, 10.0, 0.1);
    mSpacingAngle = splayDoubleBox("spacingAngleDoubleSpinBox", QStringLiteral(" mrad"), 0, 1.0, 1000.0, 1.0);
    mSplDistri = new QComboBox;
    mSplDistri->setObjectName(QStringLiteral("splDistriComboBox"));
    mBandType = new QComboBox;
    mBandType->setObjectName(QStringLiteral("bandTypeBox"));
    mBandSelector = new QComboBox;
    mBandSelector->setObjectName(QStringLiteral("bandSelectorBox"));
    mPfRated = new QComboBox;
    mPfRated->setObjectName(QStringLiteral("pfRatedComboBox"));
    // The row itself is stored as prefilterRated (0 off, 1 for 4 kHz, 2 for octaves), so
    // reordering these entries changes the meaning of existing parameters. The same holds for the
    // theta selection below.
    mPfRated->addItems({tr("Off"), tr("4 kHz"), tr("Octaves")});
    mPfRatedThreshold = new QDoubleSpinBox;
    mPfRatedThreshold->setObjectName(QStringLiteral("pFRatedThresholdDoubleSpinBox"));
    mThetaMin = splayThetaBox("thetaMinBox");
    mThetaMax = splayThetaBox("thetaMaxBox");
    mThetaStep = splayDoubleBox("thetaStepBox", QStringLiteral("°"), 1, 0.1, 10.0, 0.1);
    mThetaSel = new QComboBox;
    mThetaSel->setObjectName(QStringLiteral("thetaSelBox"));
    mThetaSel->addItems({QStringLiteral("Fixed"), QStringLiteral("Rel. to Audience"), QStringLiteral("Pinpoints")});
    mPrefilterGeomHack = new QCheckBox;
    mPrefilterGeomHack->setObjectName(QStringLiteral("prefilterGeomHackCheckBox"));
    mPrefilterGeomThreshold = new QDoubleSpinBox;
    mPrefilterGeomThreshold->setObjectName(QStringLiteral("prefilterGeomThresholdBox"));
    mPfGeomMin = new QSpinBox;
    mPfGeomMin->setObjectName(QStringLiteral("pFGeomMinSpinBox"));
    mPfGeomMin->setRange(1, 10000);
    mPfGeomMax = new QSpinBox;
    mPfGeomMax->setObjectName(QStringLiteral("pFGeomMaxSpinBox"));
    mPfGeomMax->setRange(1, 1000000);

    // Labels and fields are paired by position and the loop counts the labels only: both arrays
    // need the same number of entries in the same order, or a label sits beside the wrong field or
    // the loop reads past the end.
    const std::pair<const char *, const char *> labels[] = {
        {"loudnessWeightLabel", "Loudness Weight"},
        {"spacingDistLabel", "SMP Dist"},
        {"spacingAngleLabel", "SMP Spacing"},
        {"splDistriLabel", "SPL Distri"},
        {"bandTypeLabel", "Band Type"},
        {"bandFreqLabel", "Band Freq"},
        {"prefilter4kHzLabel", "PF Rated"},
        {"pFRatedThresholdLabel", "PF Rated Threshold"},
        {"thetaMinLabel", "\u03b8 min"},
        {"thetaMinLabel_2", "\u03b8 max"},
        {"thetaMinLabel_3", "\u03b8 step"},
        {"autoLabel", "\u03b8 selection"},
        {"prefilterGeomHackLabel", "PF Geom Hack"},
        {"prefilterGeomThresholdLabel", "PF Geom Threshold"},
        {"pFGeomMinLabel", "PF Geom Min#"},
        {"pFGeomMaxLabel", "PF Geom Max#"},
    };
    QWidget *const fields[] = {mLoudnessWeight, mSpacingDist,  mSpacingAngle, mSplDistri,
                               mBandType,       mBandSelector, mPfRated,      mPfRatedThreshold,
                               mThetaMin,       mThetaMax,     mThetaStep,    mThetaSel,
                               mPrefilterGeomHack, mPrefilterGeomThreshold, mPfGeomMin, mPfGeomMax};
    for (std::size_t row = 0; row < std::size(labels); ++row) {
        auto *label = new QLabel(QString::fromUtf8(labels[row].second));
        label->setObjectName(QString::fromLatin1(labels[row].first));
        label->setBuddy(fields[row]);
        form->addRow(label, fields[row]);
    }
}

// Values pass through the boxes' ranges and decimals, so what params() returns can differ from
// what was loaded: a spacingDist of 0.001 is shown and returned as 0.01.
void AutoSplayDialog::loadParams(const AutoSplayParams &p)
{
    mLoudnessWeight->setValue(p.loudnessWeight);
    mSpacingDist->setValue(p.spacingDist);
    mSpacingAngle->setValue(p.spacingAngle);
    Tebik::setEditorValue(mSplDistri, p.splDistribution);
    // Order matters: a changed type refills the band list through onBandTypeChanged(), so an index
    // set before it would be lost or would name a band of the former type. If the type stays the
    // same no signal comes, and the list filled in the constructor still fits.
    mBandType->setCurrentIndex(p.bandType);
    mBandSelector->setCurrentIndex(p.bandIndex);
    mPfRated->setCurrentIndex(p.prefilterRated);
    mPfRatedThreshold->setValue(p.prefilterRatedThreshold);
    mThetaMin->setValue(p.thetaMin);
    mThetaMax->setValue(p.thetaMax);
    mThetaStep->setValue(p.thetaStep);
    mThetaSel->setCurrentIndex(p.thetaSelection);
    mPrefilterGeomHack->setChecked(p.prefilterGeomHack);
    mPrefilterGeomThreshold->setValue(p.prefilterGeomThreshold);
    mPfGeomMin->setValue(p.prefilterGeomMin);
    mPfGeomMax->setValue(p.prefilterGeomMax);
}

// Counterpart of loadParams(): a field added to AutoSplayParams has to be handled in both, or it
// falls back to its initial value on each pass through the dialog.
AutoSplayParams AutoSplayDialog::params() const
{
    AutoSplayParams p;
    p.loudnessWeight = mLoudnessWeight->value();
    p.spacingDist = mSpacingDist->value();
    p.spacingAngle = mSpacingAngle->value();
    p.splDistribution = mSplDistri->currentData().toInt();
    p.bandType = mBandType->currentIndex();
    p.bandIndex = mBandSelector->currentIndex();
    p.prefilterRated = mPfRated->currentIndex();
    p.prefilterRatedThreshold = mPfRatedThreshold->value();
    p.thetaMin = mThetaMin->value();
    p.thetaMax = mThetaMax->value();
    p.thetaStep = mThetaStep->value();
    p.thetaSelection = mThetaSel->currentIndex();
    p.prefilterGeomHack = mPrefilterGeomHack->isChecked();
    p.prefilterGeomThreshold = mPrefilterGeomThreshold->value();
    p.prefilterGeomMin = mPfGeomMin->value();
    p.prefilterGeomMax = mPfGeomMax->value();
    return p;
}

// Row 0 is the simple heuristic, row 1 brute force; with the choice hidden the row stays at 0.
int AutoSplayDialog::algorithmIndex() const
{
    return mAlgorithmBox->currentIndex();
}

// Returns the areas in the order of the selection model, which need not be the order of the rows.
// Three selected rows of four columns would arrive as twelve indexes and still give three areas.
QList<Tebil::ListenerAreaObject *> AutoSplayDialog::selectedAreas() const
{
    QList<Tebil::ListenerAreaObject *> areas;
    QList<int> rows;
    // Selecting all marks every column of a row: each row counts once.
    for (const QModelIndex &index : mAreaList->selectionModel()->selectedIndexes()) {
        if (rows.contains(index.row()))
            continue;
        rows << index.row();
        const QVariant object = index.siblingAtColumn(0).data(Tebil::ListenerObjectsModel::ListenerObjectRole);
        areas << qobject_cast<Tebil::ListenerAreaObject *>(object.value<Tebil::ListenerObject *>());
    }
    return areas;
}

// The parameters are stored before the base class closes the dialog, so whoever waits for the
// result finds them in the algorithm; without an algorithm the dialog just closes.
void AutoSplayDialog::accept()
{
    if (mAlgorithm)
        mAlgorithm->setParams(params());
    QDialog::accept();
}

void AutoSplayDialog::runTest()
{
    if (!mAlgorithm)
        return;
    // The test call takes only the speaker and the areas, so the parameters on screen must reach
    // the algorithm first.
    mAlgorithm->setParams(params());
    try {
        const SplayTestResult r = mAlgorithm->testCurrentSplay(mAreaModel->speaker(), selectedAreas());
        qDebug() << "RESULT: geomScore=" << r.geomScore << ", scoreL=" << r.scoreL << ", scoreD=" << r.scoreD
                 << ", scoreT=" << r.scoreT;
    } catch (const std::exception &e) {
        // A failed rating is reported, never let out of the slot.
        const QString text = QString::fromUtf8(e.what());
        qWarning() << "Auto Splay test failed:" << text;
        Tebik::Prompt::instance().warning(this, windowTitle(), text);
    }
}

void AutoSplayDialog::updateOkButton()
{
    const bool any = mAreaList->selectionModel() && mAreaList->selectionModel()->hasSelection();
    QPushButton *ok = mButtonBox->button(QDialogButtonBox::Ok);
    ok->setEnabled(any);
    ok->setToolTip(any ? QString() : tr("Select at least one listener area for the splay to cover."));
}

void AutoSplayDialog::updateAreaHint()
{
    mAreaHint->setText(mAreaModel->rowCount() > 0
                           ? tr("Select the listener areas the splay should cover: the list holds those the array "
                                "aims at.")
                           : tr("No listener area lies in the array's aim: add one in front of it on the Audience "
                                "tab."));
}

void AutoSplayDialog::onBandTypeChanged()
{
    // A band index means something different in each band type, so the frequency goes along
    // instead: it is what can be found again in the new list.
    Tebik::fillBandComboBox(mBandSelector, Tebik::Din::BandType(mBandType->currentIndex()), mCenterFrequency);
}

void AutoSplayDialog::onBandChanged(int index)
{
    // A combo box reports -1 when it is emptied, as can happen while onBandTypeChanged() refills
    // it. Ignoring that keeps the last frequency instead of asking for the band at -1.
    if (index >= 0)
        mCenterFrequency = Tebik::Din::centerFrequency(mBandType->currentIndex(), index);
}

void AutoSplayDialog::onAlgorithmChanged(int index)
{
    mOptimParamBox->setVisible(index != 0);
}

} // namespace Dad
} // namespace Zuv
