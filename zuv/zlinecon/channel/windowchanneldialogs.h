#pragma once

#include "zuv/zlinecon/channel/channeldialogs.h"

namespace ZlineCon {

/*!
 * The controller window's channel dialogs: the paste dialog and the output
 * settings dialog over the channel commands' working copy.
 */
class WindowChannelDialogs : public ChannelDialogs
{
public:
    std::optional<PasteChoices> choosePasteSettings(const QString &title, int speakerState,
                                                    QWidget *parent) override;
    Tebik::TIAddr arrangeOutputs(Tebik::DPreset &work, const Tebik::XoverPresetInfoProvider &infos,
                                 const Tebik::TIAddr &channel, QWidget *parent) override;
};

} // namespace ZlineCon
