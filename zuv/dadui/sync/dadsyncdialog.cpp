/*
 * Lets the user choose a direction for each of four items of an amplifier and starts the transfer
 * when the dialog is accepted. updateItems() compares scenario and device and sets up the rows,
 * while applySyncState() decides from the sync state which controls can be used. accept() reads
 * the radio buttons and passes the four directions on in one call, and refetch() reconnects a
 * device whose link was lost. The mapped amplifier is looked up at each use and can be null.
 */
#include "zuv/dadui/sync/dadsyncdialog.h"

#include "zuv/dadui/sync/dadsyncamp2dialog.h"
#include "zuv/devicetable/devicetoolprompts.h"

#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/scenario/devices/amplifierobject.h"
#include "tebil/scenario/mapping/mappedamplifier.h"
#include "tebil/scenario/presets/presetaddresssets.h"

#include "tebik/device/device.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/guihelpers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Zuv::Dad {

DadSyncDialog::DadSyncDialog(Tebil::MappedAmplifier *mapped, QWidget *parent)
    : SyncDirectionDialog(mapped, parent)
{
    resize(478, 323);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(directionFrame(), 1);
    auto *buttons = new QHBoxLayout;
    mRefetch = new QPushButton(tr("Fetch State From Device"), this);
    mRefetch->setObjectName(QStringLiteral("refetchButton"));
    buttons->addWidget(mRefetch);
    buttons->addStretch(1);
    mOkay = addPerformButton(QStringLiteral("okayButton"));
    buttons->addWidget(mOkay);
    buttons->addWidget(addCancelButton());
    layout->addLayout(buttons);

    // The rows must exist before start(), as updateItems() writes to all four.
    mNameRow = addItemRow(1, QStringLiteral("name"), tr("<b>Name</b>"), true, true);
    mAudioRow = addItemRow(2, QStringLiteral("audio"), tr("<b>Audio Settings</b>"), true, true);
    mInputRow = addItemRow(3, QStringLiteral("input"), tr("<b>Input</b>"), true, true);
    mGainRow = addItemRow(4, QStringLiteral("gain"), tr("<b>Master Gain</b>"), true, true);
    connect(mRefetch, &QPushButton::clicked, this, &DadSyncDialog::refetch);
    start();
}

Tebil::MappedAmplifier *DadSyncDialog::amplifier() const
{
    return qobject_cast<Tebil::MappedAmplifier *>(mappedDevice());
}

QString DadSyncDialog::gainText(double gain)
{
    // Fixed notation with one decimal, so a gain of -6 reads "-6.0 dB".
    return tr("%1 dB").arg(gain, 0, 'f', 1);
}

void DadSyncDialog::updateItems()
{
    Tebil::MappedAmplifier *mapped = amplifier();
    Tebil::AmplifierObject *object = mapped ? mapped->databaseAmp() : nullptr;
    // Covers both a missing amplifier and one without a database object; the rows then keep what
    // they show.
    if (!object)
        return;
    Tebik::Device *device = mapped->physicalDevice();
    setDeviceIcon(object->icon(0).pixmap(32, 32));
    mNameRow.fromDad->setText(object->name());
    mNameRow.fromDevice->setText(device ? device->name() : QString());
    const Tebik::DPreset *preset = mapped->databasePreset();
    mAudioRow.fromDad->setText(Tebil::Dad::presetStatusName(preset));
    mAudioRow.fromDevice->setText(deviceActivePresetText(mapped));

    const QList<quint8> capabilities = mapped->dspCapabilities();
    const quint8 userInput = object->userInput();
    mInputRow.fromDad->setText(Tebil::inputName(userInput, capabilities));
    mInputRow.fromDevice->setText(Tebil::inputModeText(device));
    mGainRow.fromDad->setText(gainText(object->masterGain()));
    // The device's gain can be read only with the help of the preset's description, so both are
    // needed. The 0.0 is a filler that is not shown, because the next line writes "-" in that case
    // and so keeps "unknown" apart from a real 0.0 dB.
    const double deviceGain =
        device && preset ? Tebil::masterGainExtension(device, preset->description()).gain : 0.0;
    mGainRow.fromDevice->setText(device && preset ? gainText(deviceGain) : QStringLiteral("-"));

    const QBitArray bits = mapped->syncItemBits();
    const bool nameInSync = bits.testBit(Tebil::MappedAmplifier::NameItem);
    const bool audioInSync = bits.testBit(Tebil::MappedAmplifier::PresetItem);
    const bool inputInSync = bits.testBit(Tebil::MappedAmplifier::UserInputItem);
    const bool gainInSync = bits.testBit(Tebil::MappedAmplifier::MasterGainItem);
    // The scenario's input can be transferred only if the device lists it among its own inputs;
    // without a device it counts as not available.
    const bool inputAvailable =
        device && Tebil::deviceInputList(device->deviceData()).contains(uchar(userInput));

    // These three rows share one rule: both sides are enabled while the item differs. The input
    // row is handled separately because it also depends on availability. The pairs hold copies of
    // the rows, but the copies point to the same widgets.
    for (const auto &row : {std::make_pair(mNameRow, nameInSync), std::make_pair(mAudioRow, audioInSync),
                            std::make_pair(mGainRow, gainInSync)}) {
        row.first.fromDad->setEnabled(!row.second);
        row.first.fromDevice->setEnabled(!row.second);
        setMark(row.first, row.second);
    }
    mInputRow.fromDad->setVisible(preset && Tebil::Pup::usesListedInputType(*preset));
    // Both directions need a difference and an available input: an input that differs but is
    // missing from the device's list leaves the whole row disabled.
    mInputRow.fromDad->setEnabled(!inputInSync && inputAvailable);
    mInputRow.fromDevice->setEnabled(!inputInSync && inputAvailable);
    setMark(mInputRow, inputInSync);
    Tebik::setStyleFlag(mInputRow.fromDad, "fake_check", inputAvailable);

    for (const ItemRow &row : {mNameRow, mAudioRow, mInputRow, mGainRow})
        updateArrow(row);
}

void DadSyncDialog::applySyncState(Tebil::Dad::SyncState state)
{
    switch (state) {
    case Tebil::Dad::Unmapped:
    case Tebil::Dad::Inconsistent:
        // Leaves the controls and the busy display as the previous state set them.
        return;
    case Tebil::Dad::Offline:
    case Tebil::Dad::Communicating:
        mOkay->setEnabled(false);
        // Shown but greyed: fetching again becomes possible only in SyncLost.
        mRefetch->setVisible(true);
        mRefetch->setEnabled(false);
        directionFrame()->setEnabled(false);
        break;
    case Tebil::Dad::ReadyToSync:
        mOkay->setEnabled(true);
        mRefetch->setVisible(false);
        directionFrame()->setEnabled(true);
        break;
    case Tebil::Dad::Syncing:
    case Tebil::Dad::InSync:
        // In InSync the button stays enabled although the directions are locked; accept() then
        // transfers nothing and just closes.
        mOkay->setEnabled(state == Tebil::Dad::InSync);
        mRefetch->setVisible(false);
        directionFrame()->setEnabled(false);
        break;
    case Tebil::Dad::SyncLost:
        mOkay->setEnabled(false);
        mRefetch->setVisible(true);
        // The one state in which the state can be fetched again; refetch() then tries to bring the
        // link back.
        mRefetch->setEnabled(true);
        directionFrame()->setEnabled(false);
        break;
    }
    setBusy(state == Tebil::Dad::Communicating);
}

void DadSyncDialog::accept()
{
    Tebil::MappedAmplifier *mapped = amplifier();
    // The state is read at the moment of the click, as it may have changed since the rows were
    // filled. Each argument is true when the device is the source: with only the name taken from
    // the device, the call receives true, false, false, false.
    if (mapped && mapped->syncState() == Tebil::Dad::ReadyToSync)
        mapped->syncItems(!mNameRow.fromDad->isChecked(), !mAudioRow.fromDad->isChecked(),
                          !mInputRow.fromDad->isChecked(), !mGainRow.fromDad->isChecked());
    QDialog::accept();
}

void DadSyncDialog::refetch()
{
    // The callback puts the question about taking over the connection to the user, with this
    // dialog as its parent, and returns the answer to reconnect().
    if (Tebil::MappedAmplifier *mapped = amplifier())
        mapped->reconnect([this](Tebik::Device *device) { return Zuv::Sui::askTakeOverConnection(device, this); });
}

} // namespace Zuv::Dad
