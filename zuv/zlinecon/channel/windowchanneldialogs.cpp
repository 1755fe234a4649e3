/*
 * Runs the two dialogs modally and turns their outcome into plain values, with an empty value
 * standing for cancel.
 */
#include "zuv/zlinecon/channel/windowchanneldialogs.h"

#include "tebil/devices/trivialpresetprovider.h"
#include "zuv/zlinecon/channel/logicalchannelpastedialog.h"
#include "zuv/zlinecon/routing/outputsettingsdialog.h"

namespace ZlineCon {

// No value means cancelled, which differs from accepting with every box unticked: that returns
// choices whose flags are all false.
std::optional<ChannelDialogs::PasteChoices>
WindowChannelDialogs::choosePasteSettings(const QString &title, int speakerState, QWidget *parent)
{
    LogicalChannelPasteDialog dialog(title, speakerState, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepting merely hides the dialog, so its boxes can still be read until it goes out of
    // scope.
    PasteChoices choices;
    choices.eq = dialog.isEqChecked();
    choices.speakerPreset = dialog.isSpeakerPresetChecked();
    choices.muteAfterPasting = dialog.isMuteAfterPastingChecked();
    choices.tags = dialog.pasteTags();
    return choices;
}

// Cancelling returns a default-constructed address, and no step here restores work.
Tebik::TIAddr WindowChannelDialogs::arrangeOutputs(Tebik::DPreset &work, const Tebik::XoverPresetInfoProvider &infos,
                                                   const Tebik::TIAddr &channel, QWidget *parent)
{
    OutputSettingsDialog dialog(new Tebil::TrivialPresetProvider(&work), infos, channel, parent);
    dialog.setWindowTitle(QObject::tr("Please Arrange Outputs..."));
    if (dialog.exec() != QDialog::Accepted)
        return Tebik::TIAddr();
    // Asked after acceptance, since rearranging can give the channel another address.
    return dialog.newChannelAddress(channel);
}

} // namespace ZlineCon
