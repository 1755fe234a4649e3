#pragma once

class QObject;

namespace Tebil {
class SpeakerLibrary;
class SyncManagerAmp2;
struct SpeakerPresetUploadRecord;
} // namespace Tebil

namespace ZlineCon {

/*!
 * Starts the upload of one speaker preset of the local library to the
 * device and does not wait for it. Without the preset's installed definition
 * nothing is uploaded and a warning is logged.
 */
void uploadLibrarySpeakerPreset(const Tebil::SpeakerLibrary *library, Tebil::SyncManagerAmp2 *syncManager,
                                const Tebil::SpeakerPresetUploadRecord &record, QObject *parentWindow);

} // namespace ZlineCon
