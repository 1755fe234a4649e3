#include "tebil/speakerdefs/componentheader.h"

#include "tebik/preset/jsonjp.h"

namespace Tebil {

// The frame's information block and category are read by the frame reader;
// the loader only relies on the id.
ComponentHeader::ComponentHeader(const Tebik::JsonObjectJP &entry, const QString &dsdId, const QString &id,
                                 const QString &archivePath)
    : mId(id), mDsdId(dsdId)
{
    Q_UNUSED(entry)
    Q_UNUSED(archivePath)
}

QStringList ComponentHeader::referencedFiles() const
{
    return {};
}

} // namespace Tebil
