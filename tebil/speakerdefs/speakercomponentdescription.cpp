#include "tebil/speakerdefs/speakercomponentdescription.h"

#include "tebik/preset/jsonjp.h"

namespace Tebil {

// The component's content (information block, radiators, DSP channels) is
// read by the component reader; the loader only relies on the id.
SpeakerComponentDescription::SpeakerComponentDescription(const Tebik::JsonObjectJP &entry, const QString &dsdId,
                                                         const QString &id, const QString &archivePath,
                                                         const SpeakerLibrary *library)
    : mId(id), mDsdId(dsdId)
{
    Q_UNUSED(entry)
    Q_UNUSED(archivePath)
    Q_UNUSED(library)
    mInfo.id = id;
}

QStringList SpeakerComponentDescription::referencedFiles() const
{
    return {};
}

} // namespace Tebil
