/*
 * Edits input gains and input types on a clone of the provider's live preset and writes them back
 * when the user saves. Showing the dialog either runs setUp() at once or, if the provider is out
 * of sync, disables the dialog and reloads first. setUp() makes the clone and ties the editors to
 * it through a connector, which must never outlive that clone. accept() gathers the edits in the
 * clone, copies the listed items into a fresh clone of the live preset, assigns that in one step
 * and pushes it. While the dialog is set up, a presetChanged from the live preset closes it.
 */
#include "zuv/zlinecon/routing/inputsettingsdialog.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebil/devices/presetprovider.h"
#include "zuv/zlinecon/routing/inputmixwidget.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using Tebik::UiScale;

//! The items "Save" carries from the working copy into the live preset.
const Tebik::TIBAList &inputSettingsSavedItems()
{
    // Parsed once, on the first call. An edit at an address missing from this list stays in the
    // working copy and is lost on save.
    static const Tebik::TIBAList items = Tebik::TIBAList::fromString(
        QStringLiteral("/device/analog-gain,/device/aes-gain,/device/ultimo-gain,/device/fallback-to-aes,"
                       "/device/fallback-to-analog,/device/input[*]/inputtype"));
    return items;
}

// The texts are stored untranslated and go through tr() when the labels are made, so the marked
// context must stay that of GainSensitivityWidget.
struct SensitivityRow
{
    const char *section;
    const char *spinLabel;
    const char *address;
};

// The order must match GainSensitivityWidget::InputKind, because one index picks the row here and
// the boxes in the widget.
const SensitivityRow sensitivityRows[3] = {
    {QT_TRANSLATE_NOOP("ZlineCon::GainSensitivityWidget", "ANALOG INPUTS"),
     QT_TRANSLATE_NOOP("ZlineCon::GainSensitivityWidget", "Sensitivity (dBu)"), "/device/analog-gain"},
    {QT_TRANSLATE_NOOP("ZlineCon::GainSensitivityWidget", "DIGITAL INPUTS"),
     QT_TRANSLATE_NOOP("ZlineCon::GainSensitivityWidget", "Sensitivity (dBFS)"), "/device/aes-gain"},
    {QT_TRANSLATE_NOOP("ZlineCon::GainSensitivityWidget", "NETWORK INPUTS"),
     QT_TRANSLATE_NOOP("ZlineCon::GainSensitivityWidget", "Sensitivity (dBFS)"), "/device/ultimo-gain"},
};

// The returned layout has no parent yet. The caller has to add it to another layout, which then
// owns it.
QVBoxLayout *labelledBox(const QString &label, QWidget *widget, QWidget *parent)
{
    auto *box = new QVBoxLayout;
    box->setSpacing(UiScale::px(2));
    box->addWidget(new QLabel(label, parent));
    box->addWidget(widget);
    return box;
}

} // namespace

namespace ZlineCon {

GainSensitivityWidget::GainSensitivityWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setSpacing(UiScale::px(20));
    for (int row = 0; row < 3; ++row) {
        auto *combo = new QComboBox(this);
        auto *spin = new QDoubleSpinBox(this);
        spin->setDecimals(1);
        if (row == Analog) {
            // Gain and sensitivity add up to 44 in each analog entry: 40 dB goes with 4.0, 32 dB
            // with 12.0.
            combo->addItem(QStringLiteral("44 dB Gain"), 0.0);
            combo->addItem(QStringLiteral("40 dB Gain"), 4.0);
            combo->addItem(QStringLiteral("35 dB Gain"), 9.0);
            combo->addItem(QStringLiteral("32 dB Gain"), 12.0);
        } else {
            for (int dBFS : {-30, -24, -20, -18})
                combo->addItem(QStringLiteral("%1 dBFS").arg(dBFS), dBFS);
        }
        mPresetBoxes[row] = combo;
        mSpinBoxes[row] = spin;
        grid->addWidget(new QLabel(tr(sensitivityRows[row].section), this), row, 0);
        grid->addLayout(labelledBox(tr("Preset"), combo, this), row, 1);
        grid->addLayout(labelledBox(tr(sensitivityRows[row].spinLabel), spin, this), row, 2);
        // Called after the items are added, since the starting entry is looked up among them.
        couple(combo, spin);
    }
    // The empty fourth row takes the spare height, and the empty column 3 takes a share of the
    // width, so the editors stay at the top left.
    grid->setRowStretch(3, 1);
    for (int column = 1; column <= 3; ++column)
        grid->setColumnStretch(column, 1);
}

GainSensitivityWidget::~GainSensitivityWidget() = default;

// The spin box leads: a value that matches no preset empties the combo box (index -1), while
// choosing an entry writes its number to the spin box. One flag serves all three pairs, which
// works because the handlers run directly within the change.
void GainSensitivityWidget::couple(QComboBox *combo, QDoubleSpinBox *spin)
{
    // Item data are doubles for analog and ints for the others; compare as numbers.
    auto matchingItem = [combo, spin] {
        for (int i = 0; i < combo->count(); ++i) {
            // An exact comparison is enough: the spin box rounds to one decimal and the presets
            // are whole numbers, which a double holds exactly.
            if (combo->itemData(i).toDouble() == spin->value())
                return i;
        }
        return -1;
    };
    // A new spin box stands at 0, so the analog combo starts at its 0.0 entry and the other two,
    // having no such entry, start empty.
    combo->setCurrentIndex(matchingItem());
    connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this, combo, matchingItem] {
        if (mUpdatingPair)
            return;
        mUpdatingPair = true;
        combo->setCurrentIndex(matchingItem());
        mUpdatingPair = false;
    });
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, combo, spin](int index) {
        // An index of -1 carries no number and must not overwrite a value typed by hand.
        if (index < 0 || mUpdatingPair)
            return;
        mUpdatingPair = true;
        spin->setValue(combo->itemData(index).toDouble());
        mUpdatingPair = false;
    });
}

void GainSensitivityWidget::bindPreset(Tebik::UiPresetConnector *connector, const Tebik::DPreset &preset)
{
    for (int row = 0; row < 3; ++row)
        connector->connectEditor(mSpinBoxes[row], Tebik::TIAddr::fromString(QString::fromLatin1(sensitivityRows[row].address)));
    // Read once per binding, so a different full scale takes effect with the next bindPreset().
    const double fullScale = preset.value(Tebik::TIAddr::fromString(QStringLiteral("/context/adc-in-dbu"))).toDouble();
    // Each converter is its own inverse, so the same function serves both directions. With a full
    // scale of 22, a gain of 10 shows as 12, and 12 turns back into 10. The order is reversed too:
    // the highest gain is the lowest sensitivity.
    const auto fromFullScale = [fullScale](const QVariant &x) { return QVariant(fullScale - x.toDouble()); };
    const auto negated = [](const QVariant &x) { return QVariant(-x.toDouble()); };
    connector->setValueConverters(mSpinBoxes[Analog], fromFullScale, fromFullScale);
    connector->setValueConverters(mSpinBoxes[Digital], negated, negated);
    connector->setValueConverters(mSpinBoxes[Network], negated, negated);
    for (QDoubleSpinBox *spin : mSpinBoxes)
        connector->addRangeWidget(spin);
}

InputSettingsDialog::InputSettingsDialog(Tebil::PresetProvider *provider, QWidget *parent)
    : QDialog(parent)
    , mProvider(provider)
    , mTabs(new QTabWidget(this))
    , mInputMix(new InputMixWidget(this))
    , mGainSensitivity(new GainSensitivityWidget(this))
    , mBusy(new Tebik::ExtendedBusyAnimation(QStringLiteral("://styled-busy.gif"), this))
{
    setWindowTitle(tr("Input Settings"));
    setFixedSize(UiScale::size(QSize(650, 400)));

    auto *save = new QPushButton(tr("Save"), this);
    save->setDefault(true);
    save->setProperty("ziz4_style", QStringLiteral("accent"));
    save->setFixedWidth(UiScale::px(95));
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setFixedWidth(UiScale::px(80));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);

    mTabs->addTab(mInputMix, tr("Input Mix"));
    mTabs->addTab(mGainSensitivity, tr("Gain Sensitivity"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mTabs);
    layout->addLayout(buttons);

    mBusy->setText(tr("Synchronising..."));
    // Asked once, at construction; a later change in the provider's choices does not reach the
    // table.
    mInputMix->setNetworkInputsAvailable(mProvider->inputChoices().contains(E::Dante1));

    connect(save, &QPushButton::clicked, this, &InputSettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &InputSettingsDialog::reject);
}

// The connector is a child of the dialog, so without the explicit delete the base class would
// destroy it after the mWorkingCopy member is already gone.
InputSettingsDialog::~InputSettingsDialog()
{
    // The connector watches the working copy: it goes first.
    delete mConnector;
}

void InputSettingsDialog::showEvent(QShowEvent *event)
{
    if (mProvider->syncState() != Tebil::PresetProvider::PresetInSync) {
        mBusy->setBusy(true);
        setEnabled(false);
        // The reload may finish after the dialog has been deleted, so both callbacks check this
        // pointer before they touch anything.
        const QPointer<InputSettingsDialog> guard(this);
        mProvider->reloadPreset(
            [guard] {
                if (!guard)
                    return;
                guard->mBusy->setBusy(false);
                guard->setEnabled(true);
                guard->setUp();
            },
            [guard] {
                if (!guard)
                    return;
                guard->mBusy->setBusy(false);
                guard->setEnabled(true);
                const QString text = guard->mProvider->syncState() == Tebil::PresetProvider::PresetUnavailable
                                         ? tr("Application failed to read device state.")
                                         : tr("Application failed to obtain device state.");
                QMessageBox box(QMessageBox::Critical, tr("Sync Failure"), text, QMessageBox::Close, guard);
                Tebik::Prompt::instance().exec(box);
                // The message box runs its own event loop, in which the dialog may have been
                // deleted, hence the second check.
                if (guard)
                    guard->close();
            });
    } else {
        setUp();
    }
    // Reached in both cases without waiting for the reload, so the dialog can appear with the busy
    // animation over it and no working copy yet.
    QDialog::showEvent(event);
}

void InputSettingsDialog::setUp()
{
    Tebik::DPreset *live = mProvider->preset();
    // Must come before mWorkingCopy is replaced, which destroys the clone the old connector points
    // to. The pointer is cleared so that the destructor cannot delete it twice if a step below
    // throws.
    delete mConnector;
    mConnector = nullptr;
    mWorkingCopy = live->clone();
    // Only the channels that feed an output are offered.
    Tebil::removeUnreferencedInputs(*mWorkingCopy, Tebik::TIAddr());
    mConnector = new Tebik::UiPresetConnector(mWorkingCopy.get(), this);
    // setUp() can run again for the same live preset; the unique connection keeps close() from
    // being connected twice.
    connect(live, &Tebik::DPreset::presetChanged, this, &QWidget::close, Qt::UniqueConnection);
    mGainSensitivity->bindPreset(mConnector, *mWorkingCopy);
    connect(mWorkingCopy.get(), &Tebik::DPreset::valueChanged, this, &InputSettingsDialog::onWorkingValueChanged);
    mInputMix->readPreset(*mWorkingCopy);
    // Comes after bindPreset(), so the refresh already finds the converters between gain and
    // sensitivity in place.
    mConnector->refreshAll();
}

void InputSettingsDialog::onWorkingValueChanged(const Tebik::TIAddr &addr)
{
    // The tag is taken from the last element, which an empty address does not have.
    if (addr.isEmpty())
        return;
    const QString &tag = addr.last().tag;
    if (tag == QLatin1String("fallback-to-analog") || tag == QLatin1String("fallback-to-aes"))
        mInputMix->refreshFallbacks(*mWorkingCopy);
}

void InputSettingsDialog::accept()
{
    // Not set up (still synchronising): there is nothing to save.
    if (!mWorkingCopy)
        return;
    // The table and the connector both write into the working copy, so both must have done so
    // before any value is read from it below.
    mInputMix->writePreset(*mWorkingCopy);
    mConnector->submitChanges();
    auto working = [this](const char *path) { return mWorkingCopy->value(Tebik::TIAddr::fromString(QLatin1String(path))); };
    // Logs the stored gains, not the numbers on screen: a digital sensitivity of -24 appears as
    // 24.
    qDebug() << "Setting gains"
             << "analog:" << working("/device/analog-gain") << ","
             << "aes:" << working("/device/aes-gain") << ","
             << "dante:" << working("/device/ultimo-gain");

    Tebik::DPreset *live = mProvider->preset();
    // A presetChanged raised by the assignment below would otherwise close the dialog in the
    // middle of saving.
    disconnect(live, nullptr, this, nullptr);
    // Starts from the live preset rather than the working copy, so that items outside the saved
    // list keep their live values.
    const std::unique_ptr<Tebik::DPreset> replacement = live->clone();
    // The working copy was reduced in the same way in setUp(), so both trees are trimmed alike
    // before values are copied between them.
    Tebil::removeUnreferencedInputs(*replacement, Tebik::TIAddr());
    Tebik::copyPresetValuesUnder(*mWorkingCopy, *replacement, inputSettingsSavedItems());
    // Has to follow the copy, so that it works on the input types just chosen.
    Tebil::alignInputsToOutputs(*replacement);
    live->assign(*replacement, false);
    // The live preset must hold the new values before the provider is told to push it.
    mProvider->pushPreset();
    QDialog::accept();
}

} // namespace ZlineCon
