#pragma once

#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QString>

#include <optional>

namespace Tebik {
class DPreset;
}

namespace Tebil {
class XoverPresetListModel;
}

/*!
 * The add-channel wizard's decisions that need no widget: its working copy
 * of the preset, the speaker libraries it takes by drop, and what it tells
 * before presets are deleted from a device.
 */
namespace ZlineCon {

/*!
 * Prepares the wizard's working copy: removes every channel no output refers
 * to (keeping \a existing, which is in use) and, without \a existing, appends
 * a new channel with EQ bands at 200, 1000 and 5000 Hz, all active, and the
 * input type Off (16). Returns the channel's address in the working copy.
 */
Tebik::TIAddr prepareWizardChannel(Tebik::DPreset &work, const std::optional<Tebik::TIAddr> &existing);

//! Whether a dropped file may be a speaker library: suffix "ddd" or "tvsd" in any letter case.
bool isSpeakerLibraryFileName(const QString &path);

enum class SpeakerLibraryFit { Fits = 0, NotSuitable = 1, NotSupported = 2 };
//! Vendor 4 with device type 176 fits; vendor 4 with another type is not suitable; other vendors are not supported.
SpeakerLibraryFit speakerLibraryFit(int vendorId, int deviceTypeId);

struct XoverDeletionFacts
{
    //! Some preset is the speaker preset of a channel of the live preset.
    bool inUse = false;
    //! How many of the presets the local library cannot restore.
    int notInLibrary = 0;
};

XoverDeletionFacts xoverDeletionFacts(const QList<Tebik::XoverPresetInfoList::Info> &infos,
                                      const Tebik::DPreset &live, const Tebil::XoverPresetListModel &model);

} // namespace ZlineCon
