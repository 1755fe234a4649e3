#include "tebil/speakerdefs/speakersystemdescription.h"

#include "tebik/preset/jsonjp.h"

namespace Tebil {

// Setups, elements, filter-set rules and failure modes are read by the
// system reader; the loader only relies on the id.
SpeakerSystemDescription::SpeakerSystemDescription(const Tebik::JsonObjectJP &entry, const QString &dsdId,
                                                   const QString &id, const SpeakerLibrary *library)
    : mId(id), mDsdId(dsdId)
{
    Q_UNUSED(entry)
    Q_UNUSED(library)
}

bool SpeakerSystemDescription::isExtensible(const QString &setupId) const
{
    Q_UNUSED(setupId)
    return mCategory == 0 || mCategory == 3;
}

} // namespace Tebil
