#pragma once

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QString>

#include <optional>

namespace Tebil {

class XoverPresetListModel;

//! A speaker preset to upload from the local speaker library: its definition
//! and preset number there, and its brand as the upload's brand map needs it.
struct SpeakerPresetUploadRecord
{
    QString dsdId;
    int presetNumber = -1;
    //! The reference's "preset-id" up to its last ".".
    QString keyText;
    //! The brand name of the preset's crossover info.
    QString infoText;
};

/*!
 * What uploading the channel's referenced speaker preset needs, when the
 * crossover preset model finds it not on the device but in a definition of
 * the local speaker library; none otherwise, and for a channel without
 * reference.
 */
std::optional<SpeakerPresetUploadRecord> speakerPresetUploadRecord(const Tebik::DPreset &preset,
                                                                   const Tebik::TIAddr &channel,
                                                                   const XoverPresetListModel &model);

} // namespace Tebil
