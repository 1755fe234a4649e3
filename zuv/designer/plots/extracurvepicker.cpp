/*
 * Lets the user pick one stored curve, shift it by a gain and run it through the EQs of one input.
 * The selector and the settings only hold state; curve() computes the result from them anew on
 * each call. Changes of the check boxes, the gain, the selection, the input or a relevant EQ value
 * emit curveChanged, which tells listeners to fetch the curve again. Imports add to the same model
 * the selector shows and then select the new row, which also switches the curve on.
 */
#include "zuv/designer/plots/extracurvepicker.h"

#include "zuv/designer/designerresources.h"
#include "zuv/designer/imports/importpresetcurvedialog.h"
#include "zuv/designer/measurements/measurementcleanupdialog.h"
#include "zuv/tools/measurementimport.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/designer/presetmanager.h"

#include "zuv/designer/numberbox.h"

#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>

#include <cmath>

namespace {

//! ln(10) / 20: exp(dB * this) is the amplitude factor of a level in dB.
constexpr double kExtraCurveDbToFactor = 0.1151292546497023;
constexpr double kExtraCurveTwoPi = 6.283185307179586;

// A missing child counts as false, so a band without "is-special" is an ordinary one and a band
// without "active" is left out.
bool childIsTrue(const Tebik::TreeItem *item, const char *tag)
{
    const Tebik::TreeItem *child = item->findChild(QString::fromLatin1(tag));
    return child && child->value().toBool();
}

} // namespace

ExtraCurvePicker::ExtraCurvePicker(Tebil::DbManager *database, Tebil::SignalFlowSim *sim, PresetManager *manager,
                                   QWidget *parent)
    : QGroupBox(parent)
    , mCheckBox(new QCheckBox(this))
    , mCurveSelector(new Tebik::CautiousComboBox(this))
    , mNewButton(new QPushButton(this))
    , mCleanupButton(new QPushButton(this))
    , mOffsetGainBox(Zuv::Designer::newNumberBox(this))
    , mApplyMasterEqBox(new QCheckBox(this))
    , mApplyRoomEqBox(new QCheckBox(this))
    , mCurveSettings(new QWidget(this))
    , mExtraCurves(database->extraMeasurementsModel())
    , mSim(sim)
    , mDatabase(database)
    , mManager(manager)
{
    Zuv::Designer::initDesignerResources();
    setObjectName(QStringLiteral("ExtraCurvePicker"));
    setTitle(tr("Extra Curve"));
    setToolTip(tr("One more curve drawn in the plots to compare with: a measurement from a file or a curve of "
                  "another preset, shifted by an offset gain and optionally run through the master and room EQ "
                  "of the plotted input. Add one with Add Curve... (+): Import from file... or Import from "
                  "preset..."));
    resize(187, 162);

    mCheckBox->setObjectName(QStringLiteral("checkBox"));
    mCheckBox->setEnabled(false);
    mCurveSelector->setObjectName(QStringLiteral("curveSelector"));
    mCurveSelector->setModel(mExtraCurves);
    mCurveSelector->setModelColumn(1);
    mCurveSelector->setMaximumWidth(Tebik::itemViewTextSize(22).width());
    mNewButton->setObjectName(QStringLiteral("newButton"));
    mNewButton->setIcon(QIcon(QStringLiteral(":/icons-mono/plus32.png")));
    mNewButton->setToolTip(tr("Add Curve..."));
    auto *menu = new QMenu(mNewButton);
    QAction *fromFile = menu->addAction(tr("Import from file..."));
    QAction *fromPreset = menu->addAction(tr("Import from preset..."));
    mNewButton->setMenu(menu);
    mCleanupButton->setObjectName(QStringLiteral("cleanupButton"));
    mCleanupButton->setIcon(QIcon(QStringLiteral(":/hmxdeveloper/cleanup.png")));
    mCleanupButton->setToolTip(tr("Clean up Extra Curves"));
    mOffsetGainBox->setObjectName(QStringLiteral("offsetGainBox"));
    mOffsetGainBox->setDecimals(1);
    mOffsetGainBox->setRange(-99.9, 99.9);
    mOffsetGainBox->setSuffix(tr(" dB"));
    mOffsetGainBox->setEnabled(false);
    mApplyMasterEqBox->setObjectName(QStringLiteral("applyMasterEqBox"));
    mApplyMasterEqBox->setEnabled(false);
    mApplyRoomEqBox->setObjectName(QStringLiteral("applyRoomEqBox"));
    mApplyRoomEqBox->setEnabled(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(mCheckBox, 0, 0);
    grid->addWidget(mCurveSelector, 0, 1, 1, 3);
    grid->addWidget(mNewButton, 1, 1);
    grid->addWidget(mCleanupButton, 1, 2);
    auto *form = new QFormLayout(mCurveSettings);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Offset Gain"), mOffsetGainBox);
    form->addRow(tr("Apply Master EQ"), mApplyMasterEqBox);
    form->addRow(tr("Apply Room EQ"), mApplyRoomEqBox);
    // Without a curve the settings give way to the sentence saying how to get one, in the same room.
    QSizePolicy keepsItsRoom = mCurveSettings->sizePolicy();
    keepsItsRoom.setRetainSizeWhenHidden(true);
    mCurveSettings->setSizePolicy(keepsItsRoom);
    grid->addWidget(mCurveSettings, 2, 0, 1, 4);
    // The function gives the hint an empty rectangle while the settings are shown, and otherwise
    // the area below the button row. isVisibleTo is asked instead of isVisible so that the answer
    // also holds while the group box itself is not on screen. If the box is too low for any room,
    // the rectangle is invalid and an empty one is returned.
    mNoCurveHint = new Tebik::EmptyRoomHint(this, [this] {
        if (mCurveSettings->isVisibleTo(this))
            return QRect();
        QRect room = contentsRect();
        room.setTop(mNewButton->geometry().bottom() + 1);
        return room.isValid() ? room : QRect();
    });

    // The settings have an effect only while the curve is drawn. toggled also reports the
    // setChecked call in onSelectorChanged, so the settings follow a change made by code as they
    // do a click.
    connect(mCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        mOffsetGainBox->setEnabled(on);
        mApplyMasterEqBox->setEnabled(on);
        mApplyRoomEqBox->setEnabled(on);
        updateReasons();
    });
    connect(fromFile, &QAction::triggered, this, &ExtraCurvePicker::importFromFile);
    connect(fromPreset, &QAction::triggered, this, &ExtraCurvePicker::importFromPreset);
    connect(mCleanupButton, &QPushButton::clicked, this, &ExtraCurvePicker::cleanUp);
    connect(mCurveSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ExtraCurvePicker::onSelectorChanged);
    connect(mCheckBox, &QCheckBox::stateChanged, this, &ExtraCurvePicker::curveChanged);
    connect(mOffsetGainBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &ExtraCurvePicker::curveChanged);
    connect(mApplyMasterEqBox, &QCheckBox::stateChanged, this, &ExtraCurvePicker::curveChanged);
    connect(mApplyRoomEqBox, &QCheckBox::stateChanged, this, &ExtraCurvePicker::curveChanged);
    // applyInputEqs reads its bands from the preset of the simulation, so that preset is watched
    // here and not the manager's working preset.
    connect(mSim->preset(), &Tebik::DPreset::valueChanged, this, &ExtraCurvePicker::onPresetValueChanged);

    // Setting the model may already have selected a row before the selector's signal was
    // connected, so the state is set by hand once. The box is enabled but not checked: a curve
    // present from the start is offered without being drawn.
    const bool has = mCurveSelector->currentIndex() >= 0;
    mCheckBox->setEnabled(has);
    mCleanupButton->setEnabled(has);
    // What the tool tips and the hint say depends on whether the list holds any curve.
    for (auto rowsChanged : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(mExtraCurves, rowsChanged, this, &ExtraCurvePicker::updateReasons);
    connect(mExtraCurves, &QAbstractItemModel::modelReset, this, &ExtraCurvePicker::updateReasons);
    updateReasons();
}

ExtraCurvePicker::~ExtraCurvePicker() = default;

void ExtraCurvePicker::updateReasons()
{
    // There are three cases: a curve is chosen, the list has curves but none is chosen, or the
    // list is empty. With 3 rows and index -1 the texts ask for a choice; with 0 rows they ask for
    // a new curve.
    const bool has = mCurveSelector->currentIndex() >= 0;
    const bool none = mExtraCurves->rowCount() == 0;
    const QString missing = none ? tr("There is no extra curve yet: add one with Add Curve... (+).")
                                 : tr("No extra curve is chosen: choose one in the list.");
    mCheckBox->setToolTip(has ? tr("Draw the extra curve in the plots") : missing);
    mCleanupButton->setToolTip(has ? tr("Clean up Extra Curves") : tr("Clean up Extra Curves. %1").arg(missing));
    mCurveSelector->setToolTip(has ? mCurveSelector->currentText() : missing);
    const QString unchecked = mCheckBox->isChecked() ? QString() : tr("Check the extra curve above to draw it.");
    for (QWidget *setting : std::initializer_list<QWidget *>{mOffsetGainBox, mApplyMasterEqBox, mApplyRoomEqBox})
        setting->setToolTip(unchecked);
    // The room of the hint depends on whether these settings are visible, so this is set before
    // the hint is updated.
    mCurveSettings->setVisible(has);
    mNoCurveHint->setText(none ? tr("Add a curve with + to compare it in the plots.")
                               : tr("Choose a curve in the list to compare it in the plots."));
    mNoCurveHint->update();
}

bool ExtraCurvePicker::isCurveEnabled() const
{
    return mCheckBox->isChecked();
}

// The signal goes out on each call, even if the input is the same as before or no EQ is applied.
void ExtraCurvePicker::setInput(int input)
{
    mInput = input;
    Q_EMIT curveChanged();
}

void ExtraCurvePicker::onSelectorChanged(int index)
{
    const bool has = index >= 0;
    mCleanupButton->setEnabled(has);
    // curveChanged has to go out once per selection. If the check box already matches, as when a
    // drawn curve is replaced by another, setChecked would change nothing and stay silent, so the
    // signal is emitted directly. Otherwise setChecked changes the state, and the stateChanged
    // connection emits it. Choosing a row while the box is unchecked therefore also switches the
    // curve on, and losing the selection switches it off.
    if (has == mCheckBox->isChecked()) {
        Q_EMIT curveChanged();
    } else {
        mCheckBox->setEnabled(has);
        mCheckBox->setChecked(has);
    }
    updateReasons();
}

// Lets through only changes that can alter the drawn curve: it must be checked with at least one
// EQ applied, and the address must lie in the EQ of the plotted input. With mInput 2, a change in
// the EQ of input 2 emits the signal, while one in input 1 or in an output's EQ does not.
void ExtraCurvePicker::onPresetValueChanged(const Tebik::TIAddr &addr)
{
    if (!mCheckBox->isChecked() || !(mApplyMasterEqBox->isChecked() || mApplyRoomEqBox->isChecked()))
        return;
    const QString input = QStringLiteral("input");
    if (!addr.containsTag(input) || !addr.containsTag(QStringLiteral("eq")))
        return;
    if (addr.tagIndex(input) == mInput)
        Q_EMIT curveChanged();
}

Tebik::ComplexCurve ExtraCurvePicker::curve() const
{
    // An empty curve is the answer for nothing to draw.
    if (!mCheckBox->isChecked())
        return Tebik::ComplexCurve();
    // The selector knows rows while the model hands out curves by id, hence the step through
    // rowIdAt.
    Tebik::ComplexCurve curve = mExtraCurves->curve(mExtraCurves->rowIdAt(mCurveSelector->currentIndex()));

    // An offset of -20 dB gives a factor of 0.1, 0 dB gives 1 and 6 dB about 1.995. The factor is
    // real and positive, so it scales the magnitude and leaves the phase as it is.
    const double gain = std::exp(mOffsetGainBox->value() * kExtraCurveDbToFactor);
    for (std::complex<float> &point : curve.values)
        point = std::complex<float>(float(point.real() * gain), float(point.imag() * gain));

    if (mApplyRoomEqBox->isChecked() || mApplyMasterEqBox->isChecked())
        applyInputEqs(curve);
    return curve;
}

// Works in place on the curve. Bands are applied one after another, so their responses multiply:
// two bands that each double the level at a frequency raise it fourfold.
void ExtraCurvePicker::applyInputEqs(Tebik::ComplexCurve &curve) const
{
    const Tebik::DPreset *preset = mSim->preset();
    const double fs = Tebik::sampleRateOf(preset);
    const Tebik::TIAddr inputAddr = Tebik::deviceInputAddr(mInput);
    if (!preset->contains(inputAddr)) {
        qCritical() << "Missing input channel" << inputAddr.toString();
        // The curve is emptied rather than left as it is, so that an unfiltered curve does not
        // pass for one with the EQ applied.
        curve = Tebik::ComplexCurve();
        return;
    }
    const bool room = mApplyRoomEqBox->isChecked();
    const bool master = mApplyMasterEqBox->isChecked();
    const QList<Tebik::TreeItem *> bands =
        preset->items(Tebik::TIBAList{inputAddr, QStringLiteral("eq"), Tebik::TIBA::Wildcard()});
    // The samples are evenly spaced from 0, so index i lies at the angular frequency i * step.
    // With a step of 2 pi, index 100 gives f = 100.
    const double step = curve.samplingData.angularStep;
    for (const Tebik::TreeItem *band : bands) {
        // Room EQ bands are the special ones; the master EQ is the rest.
        const bool special = childIsTrue(band, "is-special");
        // With only the room EQ checked, active special bands pass and ordinary ones are skipped;
        // with only the master EQ it is the reverse. With both checked, each active band counts.
        if ((special && !room) || (!special && !master) || !childIsTrue(band, "active"))
            continue;
        // Built once per band, outside the sample loop, and freed at the end of the band's turn.
        const std::unique_ptr<Tebik::Filter> filter = Tebik::filterFromItem(band, fs);
        for (int i = 0; i < curve.values.size(); ++i) {
            const double f = i * step / kExtraCurveTwoPi;
            const std::complex<double> h = filter->response(kExtraCurveTwoPi * f);
            // The product is formed in double precision and narrowed to float only when stored.
            curve.values[i] = std::complex<float>(std::complex<double>(curve.values.at(i)) * h);
        }
    }
}

void ExtraCurvePicker::importFromFile()
{
    const int id = Zuv::Sui::importCurveFiles(tr("Import Extra Curve"), mExtraCurves, this,
                                              QStringLiteral("measurementPath"));
    // A negative id means there is no curve to select, and the present selection stays.
    if (id >= 0)
        selectId(id);
}

void ExtraCurvePicker::selectId(int id)
{
    mCurveSelector->setCurrentIndex(mExtraCurves->rowOfId(id));
}

// open() returns at once, so the dialog has to outlive this method: it is created on the heap and
// deletes itself when closed. Its result comes back through curveInserted, which carries a row of
// the selector and not an id as in importFromFile.
void ExtraCurvePicker::importFromPreset()
{
    auto *dialog = new ImportPresetCurveDialog(mDatabase, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const Hmx::PresetAddr working = mManager->workingPresetAddr();
    // Only an address without an object names a row of the preset list; otherwise the dialog keeps
    // its own initial choice.
    if (!working.object)
        dialog->selectPreset(working.row);
    connect(dialog, &ImportPresetCurveDialog::curveInserted, this,
            [this](int row) { mCurveSelector->setCurrentIndex(row); });
    dialog->open();
}

void ExtraCurvePicker::cleanUp()
{
    // The dialog lives on the stack, so it must be finished when execDialog returns. Nothing is
    // refreshed here: removed curves reach the selector and the tool tips through the signals of
    // the shared model.
    MeasurementCleanUpDialog dialog(mManager, MeasurementCleanUpDialog::ExtraCurves, this);
    Tebik::Prompt::instance().execDialog(dialog);
}
