/*
 * Chooses the title by the preset's config type id, leaving the name itself to helpers except for
 * the fixed speaker title.
 */
#include "zuv/dad/deviceeditor/dspchanneltitle.h"

#include "tebil/devpresets/outputlayout.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/preset/tree/dpreset.h"

#include <QCoreApplication>

namespace Zuv::Dad {

QString dspChannelTitle(const Tebik::DPreset &preset, const Tebik::TIAddr &channel, bool numbered)
{
    switch (preset.configTypeId()) {
    case 252:
        return QCoreApplication::translate("Zuv::Dad::DspPresetEditor", "Speaker DSP");
    case 4001:
        return Tebil::channelDisplayName(&preset, channel, numbered);
    default:
        // numbered has no effect for these types.
        return Tebil::channelName(preset, channel);
    }
}

} // namespace Zuv::Dad
