/*
 * Fills the dialogs in which the user picks, item by item, whether the scenario or the physical
 * device supplies the settings, and carries out the choice. Both constructors build their rows,
 * pick a page of the stack and end with start(); updateItems() then reads the mapped device into
 * texts, enabled states and marks, and performSync() hands the directions to the mapped device's
 * syncItems(). The amplifier dialog has a second path for custom controls: submitCusCons() starts
 * a submission, mSubmitting holds the busy display while it runs, and cusConSubmissionEnded()
 * closes the dialog or reports the failure. The mapped device is fetched again at each use and
 * checked for null.
 */
#include "zuv/dadui/sync/dadsyncamp2dialog.h"

#include "tebil/devconfig/devicetexts.h"
#include "tebil/scenario/cuscon/dabcusconmodels.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/mapping/mappedamplifier2.h"
#include "tebil/scenario/mapping/mappedspeaker.h"

#include "tebik/device/device.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"
#include "zuv/devicetable/devicetoolprompts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <algorithm>

namespace Zuv::Dad {

namespace {

// These values must agree with what speakerPresetRefState() returns, because the two are compared
// as plain ints. A value outside the three is treated by updateItems() like Amp2NotUsable.
enum Amp2ImportState { Amp2Importable = 0, Amp2NotReadable = 1, Amp2NotUsable = 2 };

// True for a missing library as well as an outdated one. syncFromDeviceAllowed() uses it to refuse
// the device as a source until the library is up to date.
bool libraryNeedsUpload(Tebil::Dad::PresetLibState state)
{
    return state == Tebil::Dad::UpdateAvailable || state == Tebil::Dad::NoLibInstalled;
}

// Gives a null pixmap when there is no mapped device or no database object, so callers need no
// check of their own.
QPixmap objectPixmap(const Tebil::AbstractMappedDevice *mapped)
{
    Tebil::DeviceObject *object = mapped ? mapped->databaseDevice() : nullptr;
    return object ? object->icon(0).pixmap(32, 32) : QPixmap();
}

QString scenarioDeviceName(const Tebil::AbstractMappedDevice *mapped)
{
    Tebil::DeviceObject *object = mapped ? mapped->databaseDevice() : nullptr;
    return object ? object->name() : QString();
}

// Empty when no physical device is linked.
QString physicalName(const Tebil::AbstractMappedDevice *mapped)
{
    Tebik::Device *device = mapped ? mapped->physicalDevice() : nullptr;
    return device ? device->name() : QString();
}

} // namespace

QString deviceActivePresetText(const Tebil::AbstractMappedDevice *mapped)
{
    // The text for an unnamed preset is translated in the context of SyncDirectionDialog, since a
    // free function has no tr() of its own; moving it to another class would need new
    // translations.
    return Tebil::presetLibraryStateText(mapped ? mapped->physicalPresetListSyncer() : nullptr,
                                         SyncDirectionDialog::tr("(Unnamed Preset)"));
}

DadSyncAmp2Dialog::DadSyncAmp2Dialog(Tebil::MappedAmplifier2 *mapped, QWidget *parent)
    : SimpleSyncDirectionDialog(mapped, parent, 2)
{
    resize(444, 182);
    mPresetLibRow = addItemRow(1, QStringLiteral("presetLib"), tr("<b>Preset Lib</b>"), false, false);
    // A sync leaves custom controls as they are; where they are what still differs, the dialog says so
    // and offers the submission that brings the scenario's onto the device.
    mCusConNote = new QLabel(directionFrame());
    mCusConNote->setObjectName(QStringLiteral("cusConNoteLabel"));
    mCusConNote->setTextFormat(Qt::PlainText);
    mCusConNote->setWordWrap(true);
    mCusConSubmit = new QPushButton(tr("Submit Custom Controls"), directionFrame());
    mCusConSubmit->setObjectName(QStringLiteral("cusConSubmitButton"));
    // A column span of -1 reaches to the right edge of the grid, so the note and the button take
    // rows 4 and 5 in full, below the item rows.
    if (auto *grid = qobject_cast<QGridLayout *>(directionFrame()->layout())) {
        grid->addWidget(mCusConNote, 4, 0, 1, -1);
        grid->addWidget(mCusConSubmit, 5, 0, 1, -1, Qt::AlignRight);
    }
    // Both start hidden; updateItems() shows them once it finds custom controls that differ.
    mCusConNote->hide();
    mCusConSubmit->hide();
    // The note's resize events lead to fitCusConNote(), because a new width changes how many lines
    // the text wraps to.
    mCusConNote->installEventFilter(this);
    connect(mCusConSubmit, &QPushButton::clicked, this, &DadSyncAmp2Dialog::submitCusCons);
    if (mapped)
        connect(mapped, &Tebil::MappedAmplifier2::cusConSubmissionEnded, this, &DadSyncAmp2Dialog::cusConSubmissionEnded);
    // The item page is where the choice is made; the simple page is kept for the same handlers.
    stack()->setCurrentIndex(1);
    // Last, when the preset library row and the note exist, since updateItems() uses both. In the
    // base constructor a virtual call would not yet reach the overrides of this class.
    start();
}

// Null when the dialog has no mapped device or it is of another kind, so check the result before
// using it.
Tebil::MappedAmplifier2 *DadSyncAmp2Dialog::amplifier() const
{
    return qobject_cast<Tebil::MappedAmplifier2 *>(mappedDevice());
}

void DadSyncAmp2Dialog::submitCusCons()
{
    // Gives the reason why no submission can start, or an empty string when one can. A missing
    // amplifier yields a reason too, so an empty result also means that amplifier() is not null.
    const auto blocker = [this] {
        const Tebil::MappedAmplifier2 *mapped = amplifier();
        return mapped ? mapped->cusConSubmissionBlocker() : tr("The amplifier is no longer linked to a device.");
    };
    // The empty blocker is tested first because it guarantees the amplifier that the second
    // operand dereferences. The question is put only when the submission would erase controllers,
    // and declining it leaves everything as it was.
    if (blocker().isEmpty() && amplifier()->cusConSubmissionErases()
        && !Sui::askEraseCusCons(physicalName(amplifier()), this))
        return;
    // Asked or not, the device may have changed meanwhile: what holds now decides.
    const QString reason = blocker();
    Tebil::MappedAmplifier2 *mapped = amplifier();
    // With a null amplifier the reason is not empty, so the short circuit keeps mapped from being
    // dereferenced.
    if (!reason.isEmpty() || !mapped->submitCusCons()) {
        // An empty reason here means that submitCusCons() itself refused, so the blocker is asked
        // once more for what stands in the way now.
        showCusConsNotSubmitted(reason.isEmpty() ? blocker() : reason);
        return;
    }
    mSubmitting = true;
    // Applies the unchanged state again, only so that the override below puts up the busy display
    // at once.
    applySyncState(mapped->syncState());
}

void DadSyncAmp2Dialog::cusConSubmissionEnded(bool succeeded, const QString &failure)
{
    // The signal comes from the mapped amplifier and can also report a submission started
    // elsewhere; that one must not close this dialog.
    if (!mSubmitting)
        return;
    mSubmitting = false;
    if (succeeded) {
        // The qualified call closes the dialog without passing through any override of accept(),
        // so a finished submission does not start a sync.
        QDialog::accept();
        return;
    }
    // mSubmitting is already false, so this brings back the ordinary look of the current state
    // before the warning appears.
    if (Tebil::MappedAmplifier2 *mapped = amplifier())
        applySyncState(mapped->syncState());
    showCusConsNotSubmitted(failure);
}

void DadSyncAmp2Dialog::showCusConsNotSubmitted(const QString &reason)
{
    Tebik::Prompt::instance().warning(this, tr("Submit Custom Controls"),
                                      tr("The Custom Controls were not submitted. %1").arg(reason));
}

void DadSyncAmp2Dialog::applySyncState(Tebil::Dad::SyncState state)
{
    // The base class goes first so that the busy display set below has the last word. A state
    // change that arrives during a submission therefore does not end it.
    SimpleSyncDirectionDialog::applySyncState(state);
    if (mSubmitting)
        setBusy(true, tr("Submitting Custom Controls..."));
}

void DadSyncAmp2Dialog::updateItems()
{
    Tebil::MappedAmplifier2 *mapped = amplifier();
    if (!mapped)
        return;
    setDeviceIcon(objectPixmap(mapped));
    nameRow().fromDad->setText(scenarioDeviceName(mapped));
    nameRow().fromDevice->setText(physicalName(mapped));
    audioRow().fromDad->setText(tr("(UI State)"));

    const int importState = mapped->speakerPresetRefState();
    QRadioButton *audioFromDevice = audioRow().fromDevice;
    // The device's audio settings can be chosen only in the first case; the tool tip is cleared in
    // the first two so that the explanation of the third does not linger.
    switch (importState) {
    case Amp2Importable:
        audioFromDevice->setText(deviceActivePresetText(mapped));
        audioFromDevice->setToolTip(QString());
        break;
    case Amp2NotReadable:
        audioFromDevice->setText(tr("(Not Readable)"));
        audioFromDevice->setToolTip(QString());
        break;
    default:
        audioFromDevice->setText(tr("(Not Usable in %1)").arg(QCoreApplication::translate("Config::Dad", "DAD")));
        audioFromDevice->setToolTip(tr("Cannot be imported because of missing Speaker Definitions"));
        break;
    }
    mPresetLibRow.fromDevice->setText(mapped->devicePresetLibVersionText());
    mPresetLibRow.fromDad->setText(mapped->appPresetLibVersionText());

    // A set bit means that the item agrees on both sides. Its row then gets the in-sync mark and
    // its choices are disabled, as there is nothing to transfer.
    const QBitArray bits = mapped->syncItemBits();
    const bool nameInSync = bits.testBit(Tebil::MappedAmplifier2::NameItem);
    const bool audioInSync = bits.testBit(Tebil::MappedAmplifier2::PresetItem);
    const bool libInSync = bits.testBit(Tebil::MappedAmplifier2::PresetLibItem);

    nameRow().fromDad->setEnabled(!nameInSync);
    nameRow().fromDevice->setEnabled(!nameInSync);
    setMark(nameRow(), nameInSync);
    Tebik::setStyleFlag(nameRow().fromDad, "fake_check", nameInSync);

    audioRow().fromDad->setEnabled(!audioInSync);
    audioFromDevice->setEnabled(!audioInSync && importState == Amp2Importable);
    setMark(audioRow(), audioInSync);
    Tebik::setStyleFlag(audioRow().fromDad, "fake_check", audioInSync);

    // The library goes only from the DAD to the device, so its direction is fixed here and the
    // device side is never enabled.
    mPresetLibRow.fromDad->setChecked(true);
    mPresetLibRow.fromDad->setEnabled(!libInSync);
    mPresetLibRow.fromDevice->setEnabled(false);
    setMark(mPresetLibRow, libInSync);
    Tebik::setStyleFlag(mPresetLibRow.fromDevice, "fake_check", libInSync);

    // Disabling a radio button does not uncheck it, so a device choice made earlier has to be
    // moved to the DAD side explicitly.
    if (importState != Amp2Importable) {
        audioRow().fromDad->setChecked(true);
        audioFromDevice->setChecked(false);
    }
    // The arrows are updated after the checked states are settled.
    updateArrow(nameRow());
    updateArrow(audioRow());
    updateArrow(mPresetLibRow);

    Tebil::DabCusConModel *cusCons = mapped->cusConModel();
    // A difference counts only when the scenario assigns at least one custom control to this
    // amplifier. With none assigned the note stays hidden, whatever the device carries.
    const bool assigned = cusCons && !cusCons->cusConIdsUsingDevice(mapped->databaseAmp()).isEmpty();
    const bool cusConsDiffer = assigned && mapped->cusConsDiffer();
    const QString submit = tr("Submit Custom Controls");
    // Where the device carries other controllers, the submission makes room for the scenario's first.
    mCusConNote->setText(
        mapped->cusConSubmissionErases()
            ? tr("The Custom Controls on the device differ from those the scenario assigns to this amplifier. A "
                 "sync does not transfer Custom Controls: \"%1\" erases every other Custom Controller on the "
                 "device and installs the scenario's Custom Controls there.")
                  .arg(submit)
            : tr("The Custom Controls on the device differ from those the scenario assigns to this amplifier. A "
                 "sync does not transfer Custom Controls: \"%1\" sends the scenario's values to the device.")
                  .arg(submit));
    mCusConNote->setVisible(cusConsDiffer);
    mCusConSubmit->setVisible(cusConsDiffer);
    // Without a manager the button remains visible beside the note but cannot be pressed.
    mCusConSubmit->setEnabled(mapped->cusConManager() != nullptr);
    // A new text can need another number of lines at the same width, which sends no resize event,
    // so the height is fitted here as well.
    fitCusConNote();
}

bool DadSyncAmp2Dialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mCusConNote && event->type() == QEvent::Resize)
        fitCusConNote();
    return SimpleSyncDirectionDialog::eventFilter(watched, event);
}

void DadSyncAmp2Dialog::fitCusConNote()
{
    // The layouts above the grid do not ask a wrapped label for its height at the width it gets: the
    // note is given the height of all its lines at its present width, and the dialog the height that needs.
    if (!Tebik::fitWrappedLabelHeight(mCusConNote, mCusConNote->isVisibleTo(this)) || !isVisible())
        return;
    // Makes the layout take in the label's new height now; otherwise the next line could work with
    // the old one.
    layout()->activate();
    const int fitting = heightForWidth(this->width());
    // heightForWidth() gives -1 when the layout has no height that depends on width, and the
    // maximum then falls back to the size hint: -1 and 182 give 182. The width stays as the user
    // set it.
    resize(this->width(), std::max(fitting, minimumSizeHint().height()));
}

bool DadSyncAmp2Dialog::syncFromDeviceAllowed() const
{
    // All three conditions are needed: a linked amplifier whose presets can be imported is still
    // refused while its library is outdated or missing.
    Tebil::MappedAmplifier2 *mapped = amplifier();
    return mapped && mapped->speakerPresetRefState() == Amp2Importable
           && !libraryNeedsUpload(mapped->presetLibState());
}

void DadSyncAmp2Dialog::performSync(bool nameFromDevice, bool audioFromDevice)
{
    if (Tebil::MappedAmplifier2 *mapped = amplifier())
        mapped->syncItems(nameFromDevice, audioFromDevice);
}

DadSyncSpeakerDialog::DadSyncSpeakerDialog(Tebil::MappedSpeaker *mapped, QWidget *parent)
    : SimpleSyncDirectionDialog(mapped, parent, 1)
{
    resize(444, 181);
    stack()->setCurrentIndex(0);
    // As in the amplifier dialog, start() follows the choice of page.
    start();
}

Tebil::MappedSpeaker *DadSyncSpeakerDialog::speaker() const
{
    return qobject_cast<Tebil::MappedSpeaker *>(mappedDevice());
}

void DadSyncSpeakerDialog::updateItems()
{
    Tebil::MappedSpeaker *mapped = speaker();
    if (!mapped)
        return;
    setDeviceIcon(objectPixmap(mapped));
    nameRow().fromDad->setText(scenarioDeviceName(mapped));
    nameRow().fromDevice->setText(physicalName(mapped));
    audioRow().fromDad->setText(tr("(UI State)"));
    const bool importable = mapped->devicePresetAccepted();
    QRadioButton *audioFromDevice = audioRow().fromDevice;
    audioFromDevice->setText(importable ? deviceActivePresetText(mapped) : tr("(Not Readable)"));

    const QBitArray bits = mapped->syncItemBits();
    // Bit 0 stands for the name and bit 1 for the audio settings; a set bit means in sync.
    const bool nameInSync = bits.testBit(0);
    const bool audioInSync = bits.testBit(1);
    nameRow().fromDad->setEnabled(!nameInSync);
    nameRow().fromDevice->setEnabled(!nameInSync);
    setMark(nameRow(), nameInSync);

    audioRow().fromDad->setEnabled(!audioInSync);
    // The device side needs both a difference to transfer and a preset that the speaker accepts.
    audioFromDevice->setEnabled(!audioInSync && importable);
    setMark(audioRow(), audioInSync);
    Tebik::setStyleFlag(audioFromDevice, "fake_check", importable);
    // Moves the choice to the DAD side, since a disabled button would otherwise stay checked and
    // still count as the direction.
    if (!importable) {
        audioRow().fromDad->setChecked(true);
        audioFromDevice->setChecked(false);
    }
    updateArrow(nameRow());
    updateArrow(audioRow());
}

bool DadSyncSpeakerDialog::syncFromDeviceAllowed() const
{
    Tebil::MappedSpeaker *mapped = speaker();
    return mapped && mapped->devicePresetAccepted();
}

void DadSyncSpeakerDialog::performSync(bool nameFromDevice, bool audioFromDevice)
{
    if (Tebil::MappedSpeaker *mapped = speaker())
        mapped->syncItems(nameFromDevice, audioFromDevice);
}

} // namespace Zuv::Dad
