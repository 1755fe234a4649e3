/*
 * Edits the simulation conditions of the scenario, storing each change at once, and manages the
 * project's imported excitation spectra. Every field is tied to a column through mWidgets: edits
 * go out by writeValue(), outside changes come in by loadWidget(), and the flags mUpdating and
 * mWriting keep one direction from setting off the other. The excitation box also has a changing
 * list of entries, which refillExcitationSpectra() rebuilds from the repository when spectra come
 * or go. Import and cleanup are reached from the menu beside that box and finish by refreshing the
 * cleanup entry's state.
 */
#include "zuv/dadui/project/scenariopropertiesdialog.h"

#include "zuv/dadui/project/excitationspectracleanupdialog.h"
#include "zuv/tools/measurementimport.h"

#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/speakerdefs/components/excitationrepo.h"

#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/windowgeometry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

// Each name serves as the key in mWidgets, the column read and the column written, so it must
// match the scenario's table exactly.
const char *const kTemperatureColumn = "temperature";
const char *const kHumidityColumn = "humidity";
const char *const kAirAbsorptionColumn = "air_absorption";
const char *const kCoherentColumn = "coherent_threshold";
const char *const kExcitationColumn = "excitation_spectrum";
const char *const kSideViewResolutionColumn = "side_view_resolution";
const char *const kInterpolationColumn = "interpolation_mode";

QLabel *scenarioPropertiesLabel(const char *objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

} // namespace

ScenarioPropertiesDialog::ScenarioPropertiesDialog(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : QDialog(parent)
    , mManager(manager)
    , mScenario(manager->scenario())
    , mTemperatureBox(new QDoubleSpinBox(this))
    , mHumidityBox(new QDoubleSpinBox(this))
    , mAirAbsorptionBox(new QCheckBox(this))
    , mCoherentBox(new Tebik::FrequencyDoubleSpinBox(true, this))
    , mExcitationSignalBox(new QComboBox(this))
    , mExcitationMenuButton(new QToolButton(this))
    , mResolutionSideViewBox(new QComboBox(this))
    , mInterpolationBox(new QComboBox(this))
    , mImportAction(nullptr)
    , mRemoveUnusedAction(nullptr)
{
    setObjectName(QStringLiteral("Zuv__Dad__ScenarioPropertiesDialog"));
    setWindowTitle(tr("Scenario Properties"));
    resize(407, 277);
    // Opened again and again while the array designer lives: it comes back where it was left, not centred anew.
    Tebik::reopenWhereLeft(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *layout = new QVBoxLayout(this);
    // Holds the dialog at the size its contents need; the user cannot resize it, and it adapts
    // when a longer spectrum name widens the box.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *heading = new QLabel(tr("<h2>Simulation Conditions</h2>"), this);
    heading->setObjectName(QStringLiteral("label"));
    layout->addWidget(heading);
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    form->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(form);

    mTemperatureBox->setObjectName(QStringLiteral("temperatureBox"));
    mTemperatureBox->setDecimals(1);
    mTemperatureBox->setRange(-50.0, 100.0);
    mTemperatureBox->setSingleStep(1.0);
    mTemperatureBox->setSuffix(QStringLiteral(" °C"));
    // The value is reported when typing ends, by Enter, by leaving the field or by a step. With
    // tracking on, typing 25 would store 2 first and then 25.
    mTemperatureBox->setKeyboardTracking(false);
    form->addRow(scenarioPropertiesLabel("temperatureLabel", tr("Temperature"), this), mTemperatureBox);

    mHumidityBox->setObjectName(QStringLiteral("humidityBox"));
    mHumidityBox->setDecimals(0);
    mHumidityBox->setRange(0.0, 100.0);
    mHumidityBox->setSingleStep(1.0);
    mHumidityBox->setSuffix(QStringLiteral(" %"));
    form->addRow(scenarioPropertiesLabel("humidityLabel", tr("Humidity"), this), mHumidityBox);

    mAirAbsorptionBox->setObjectName(QStringLiteral("airAbsorptionBox"));
    form->addRow(scenarioPropertiesLabel("airAbsorptionLabel", tr("Air Absorption"), this), mAirAbsorptionBox);

    mCoherentBox->setObjectName(QStringLiteral("coherentBox"));
    mCoherentBox->setDecimals(0);
    mCoherentBox->setRange(20.0, 20000.0);
    // As with the temperature, a half-typed frequency is not stored.
    mCoherentBox->setKeyboardTracking(false);
    form->addRow(scenarioPropertiesLabel("complexSummationBelowLabel", tr("Complex Summation Below"), this),
                 mCoherentBox);

    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    mExcitationSignalBox->setObjectName(QStringLiteral("excitationSignalBox"));
    mExcitationSignalBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    mExcitationSignalBox->setProperty("blockPos", QStringLiteral("left"));
    Tebik::setUseData(mExcitationSignalBox);
    mExcitationMenuButton->setObjectName(QStringLiteral("excitationMenuButton"));
    mExcitationMenuButton->setProperty("blockPos", QStringLiteral("right"));
    // The button has no action of its own; with InstantPopup a press opens the menu straight away.
    mExcitationMenuButton->setIcon(style->icon(QStringLiteral("menu"), 0));
    mExcitationMenuButton->setPopupMode(QToolButton::InstantPopup);
    mImportAction = new QAction(style->icon(QStringLiteral("circle-add"), 1), tr("Import excitation spectrum..."), this);
    mRemoveUnusedAction = new QAction(tr("Remove unused spectra from project..."), this);
    auto *excitationMenu = new QMenu(this);
    // A disabled entry says why.
    excitationMenu->setToolTipsVisible(true);
    excitationMenu->addAction(mImportAction);
    excitationMenu->addAction(mRemoveUnusedAction);
    // setMenu() takes no ownership; the menu lives as a child of the dialog.
    mExcitationMenuButton->setMenu(excitationMenu);
    auto *excitationRow = new QHBoxLayout;
    excitationRow->setSpacing(0);
    excitationRow->addWidget(mExcitationSignalBox);
    excitationRow->addWidget(mExcitationMenuButton);
    form->addRow(scenarioPropertiesLabel("excitationSignalLabel", tr("Excitation Signal"), this), excitationRow);

    mResolutionSideViewBox->setObjectName(QStringLiteral("resolutionSideViewBox"));
    Tebik::setUseData(mResolutionSideViewBox);
    // Each entry's data is the step in metres, and that is what gets stored: High writes 0.2, not
    // its position 1. A new entry therefore needs its data, while reordering entries leaves stored
    // scenarios valid.
    mResolutionSideViewBox->addItem(tr("Medium (1 m)"), 1.0);
    mResolutionSideViewBox->addItem(tr("High (20 cm)"), 0.2);
    mResolutionSideViewBox->addItem(tr("Very High (5 cm)"), 0.05);
    form->addRow(scenarioPropertiesLabel("resolutionSideViewLabel", tr("Resolution Side View"), this),
                 mResolutionSideViewBox);

    mInterpolationBox->setObjectName(QStringLiteral("interpolationBox"));
    Tebik::setUseData(mInterpolationBox);
    // The stored mode is the data here too; it equals the position only as long as the entries
    // keep this order.
    mInterpolationBox->addItem(tr("Off"), 0);
    mInterpolationBox->addItem(tr("Linear"), 1);
    form->addRow(scenarioPropertiesLabel("interpolationLabel", tr("Interpolation"), this), mInterpolationBox);

    // Each field is written as it changes: there is nothing to confirm, only the dialog to close.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    // Close has the reject role, so the dialog ends as rejected although the edits are already
    // stored. Callers cannot tell from the result whether something changed.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The combo boxes are filled before their signals are connected below. The first entry added
    // to an empty box becomes current and reports a change, which would otherwise overwrite the
    // scenario's value with that entry.
    refillExcitationSpectra();

    mWidgets.insert(QString::fromLatin1(kTemperatureColumn), mTemperatureBox);
    mWidgets.insert(QString::fromLatin1(kHumidityColumn), mHumidityBox);
    mWidgets.insert(QString::fromLatin1(kAirAbsorptionColumn), mAirAbsorptionBox);
    mWidgets.insert(QString::fromLatin1(kCoherentColumn), mCoherentBox);
    mWidgets.insert(QString::fromLatin1(kExcitationColumn), mExcitationSignalBox);
    mWidgets.insert(QString::fromLatin1(kSideViewResolutionColumn), mResolutionSideViewBox);
    mWidgets.insert(QString::fromLatin1(kInterpolationColumn), mInterpolationBox);

    connect(mTemperatureBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { writeValue(QString::fromLatin1(kTemperatureColumn), value); });
    connect(mHumidityBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { writeValue(QString::fromLatin1(kHumidityColumn), value); });
    connect(mAirAbsorptionBox, &QCheckBox::toggled, this,
            [this](bool on) { writeValue(QString::fromLatin1(kAirAbsorptionColumn), on); });
    connect(mCoherentBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { writeValue(QString::fromLatin1(kCoherentColumn), value); });
    // Without a current entry currentData() is invalid and toInt() gives 0. The box is in that
    // state while it is being refilled, when mUpdating keeps the 0 from being written.
    connect(mExcitationSignalBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        writeValue(QString::fromLatin1(kExcitationColumn), mExcitationSignalBox->currentData().toInt());
    });
    connect(mResolutionSideViewBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        writeValue(QString::fromLatin1(kSideViewResolutionColumn), mResolutionSideViewBox->currentData().toDouble());
    });
    connect(mInterpolationBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        writeValue(QString::fromLatin1(kInterpolationColumn), mInterpolationBox->currentData().toInt());
    });
    connect(mImportAction, &QAction::triggered, this, &ScenarioPropertiesDialog::importExcitationSpectrum);
    connect(mRemoveUnusedAction, &QAction::triggered, this, &ScenarioPropertiesDialog::removeUnusedSpectra);

    // Changes made elsewhere, for instance by another editor of the same scenario, show up here
    // column by column. The dialog's own writes are left out, as the field already shows them.
    connect(mScenario, &Tebik::SqlSingeltonTable::somethingChanged, this, [this](const QString &column) {
        if (!mWriting)
            loadWidget(column);
    });
    connect(mScenario, &Tebil::Scenario::reloaded, this, &ScenarioPropertiesDialog::updateWidgets);
    // The set of spectra is not a column value, so it has its own signal: the entries must be
    // rebuilt, not merely another one selected.
    connect(mScenario, &Tebil::Scenario::excitationRepoUpdated, this,
            &ScenarioPropertiesDialog::refillExcitationSpectra);
    // Spectra stored or removed elsewhere change what there is to remove.
    connect(mScenario, &Tebil::Scenario::excitationRepoUpdated, this,
            &ScenarioPropertiesDialog::updateRemoveUnusedAction);

    // Runs last, as it needs the filled boxes, the complete mWidgets and both menu actions.
    updateWidgets();
}

ScenarioPropertiesDialog::~ScenarioPropertiesDialog() = default;

// The one way from the fields into the scenario. A field also reports a change when loadWidget()
// sets it; mUpdating is on then, and the value just read is not written back.
void ScenarioPropertiesDialog::writeValue(const QString &column, const QVariant &value)
{
    if (mUpdating)
        return;
    // Raised around the call so that the change signal and a repository update caused by this
    // write, if delivered directly, do not reload the field or rebuild the list being operated.
    mWriting = true;
    mScenario->setValue(column, value);
    mWriting = false;
}

// Brings one field to the stored value without that counting as an edit. Columns with no field in
// this dialog are passed over.
void ScenarioPropertiesDialog::loadWidget(const QString &column)
{
    QWidget *widget = mWidgets.value(column);
    if (!widget)
        return;
    // Saved and restored, because a load may happen while an outer caller has already muted the
    // writes; resetting to false would open them again too soon.
    const bool wasUpdating = mUpdating;
    mUpdating = true;
    Tebik::setEditorValue(widget, mScenario->value(column));
    mUpdating = wasUpdating;
}

void ScenarioPropertiesDialog::updateWidgets()
{
    for (auto it = mWidgets.cbegin(); it != mWidgets.cend(); ++it)
        loadWidget(it.key());
    // The menu entry depends on the stored spectra and not on any column, so the loop above does
    // not cover it.
    updateRemoveUnusedAction();
}

void ScenarioPropertiesDialog::updateRemoveUnusedAction()
{
    // Counts all stored spectra, used or not. With one stored spectrum that is in use the entry
    // stays enabled, and the cleanup dialog then says that nothing is unused.
    const bool stored = mScenario->excitationSpectraModel()->rowCount() > 0;
    mRemoveUnusedAction->setEnabled(stored);
    mRemoveUnusedAction->setToolTip(stored ? QString() : tr("The project holds no imported spectra"));
}

// Rebuilds the entries and then selects the scenario's spectrum again, since clearing loses the
// selection. Each entry carries the repository id as its data, which is the form the column
// stores.
void ScenarioPropertiesDialog::refillExcitationSpectra()
{
    // Skipped during the dialog's own writes: a change of selection does not alter the entries,
    // and the import calls this itself once it has finished.
    if (mWriting)
        return;
    const bool wasUpdating = mUpdating;
    // clear() and the first addItem() both move the current index. Unmuted, they would write 0 and
    // then the first id over the scenario's choice, and the last line would restore the wrong one.
    mUpdating = true;
    mExcitationSignalBox->clear();
    const Tebil::ExcitationRepo *repo = mScenario->excitationRepo();
    for (const int id : repo->ids())
        mExcitationSignalBox->addItem(repo->name(id), id);
    Tebik::setEditorValue(mExcitationSignalBox, mScenario->value(QString::fromLatin1(kExcitationColumn)));
    mUpdating = wasUpdating;
}

// Imports spectra into the project and makes the returned one the scenario's excitation signal. A
// negative id means there is none to select, and the current choice stays.
void ScenarioPropertiesDialog::importExcitationSpectrum()
{
    // Held over import and selection together. Signals raised in between would rebuild the box
    // while the new spectrum is stored but not yet selected.
    mWriting = true;
    const int id = Zuv::Sui::importCurveFiles(tr("Import Excitation Spectrum..."), mScenario->excitationSpectraModel(),
                                              this, QStringLiteral("excitationPath"));
    // The import returns a row id of the spectra table, whereas the column holds a repository id;
    // idOfUserRow() translates. The cleanup dialog goes the opposite way with userRowId().
    if (id >= 0)
        mScenario->setValue(QString::fromLatin1(kExcitationColumn), Tebil::ExcitationRepo::idOfUserRow(id));
    mWriting = false;
    // Has to come after mWriting is cleared, or it would return at its own guard and the new
    // spectrum would be missing from the box.
    refillExcitationSpectra();
    updateRemoveUnusedAction();
}

void ScenarioPropertiesDialog::removeUnusedSpectra()
{
    // Made afresh for each call, because the dialog fixes its list of unused spectra on
    // construction. It reads the selection from the scenario, which is current as each field is
    // stored on change.
    ExcitationSpectraCleanupDialog dialog(mScenario, this);
    Tebik::Prompt::instance().execDialog(dialog);
    // Deleting the last stored spectrum must disable the entry; after a cancel this changes
    // nothing.
    updateRemoveUnusedAction();
}

} // namespace Zuv::Dad
