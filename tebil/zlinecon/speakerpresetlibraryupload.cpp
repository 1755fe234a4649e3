#include "tebil/zlinecon/speakerpresetlibraryupload.h"

#include "tebil/db/dbmanager.h"
#include "tebil/devices/projectdeviceuploader.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devpresets/lists/speakerpresetupload.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebik/device/device.h"

#include <QDebug>

namespace ZlineCon {

void uploadLibrarySpeakerPreset(const Tebil::SpeakerLibrary *library, Tebil::SyncManagerAmp2 *syncManager,
                                const Tebil::SpeakerPresetUploadRecord &record, QObject *parentWindow)
{
    std::shared_ptr<const Tebil::DbManager> database = library ? library->presetDb(record.dsdId) : nullptr;
    // Without its definition there is nothing to upload from.
    if (!database) {
        qWarning() << "No installed definition DsdId(" << record.dsdId << ") to upload speaker preset"
                   << record.presetNumber << "from";
        return;
    }
    qDebug() << "Uploading to" << syncManager->device()->identityString() << ":"
             << "DsdId(" << record.dsdId << ")" << record.presetNumber;
    // The upload only reads the definition's presets. Its future is not kept:
    // the upload goes on by itself while the caller continues.
    Tebil::ProjectDeviceUploader::uploadPresets(std::const_pointer_cast<Tebil::DbManager>(database),
                                                {record.presetNumber}, syncManager,
                                                {{record.keyText, record.infoText}}, parentWindow);
}

} // namespace ZlineCon
