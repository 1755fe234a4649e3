#include "tebil/speakerdefs/componentheader.h"

#include "tebik/preset/jsonjp.h"

#include <utility>

namespace Tebil {

// The frame's information block and category are read by the frame reader;
// the loader only relies on the id.
ComponentHeader::ComponentHeader(const Tebik::JsonObjectJP &entry, const QString &dsdId, const QString &id,
                                 const QString &archivePath)
    : mId(id), mDsdId(dsdId)
{
    Q_UNUSED(entry)
    Q_UNUSED(archivePath)
    mInfo.id = id;
}

ComponentHeader::ComponentHeader(int kindWord, SpeakerComponentInfo info)
    : mId(info.id), mKindWord(kindWord), mInfo(std::move(info))
{
}

QStringList ComponentHeader::referencedFiles() const
{
    return {};
}

} // namespace Tebil
