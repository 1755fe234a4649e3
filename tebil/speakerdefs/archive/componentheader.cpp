#include "tebil/speakerdefs/archive/componentheader.h"

#include "tebik/preset/util/jsonjp.h"

#include <utility>

namespace Tebil {

ComponentHeader::ComponentHeader(int kindWord, SpeakerComponentInfo info, QMap<QString, int> limits,
                                 QList<Vec3> pinPoints)
    : mKindWord(kindWord), mInfo(std::move(info)), mLimits(std::move(limits)), mPinPoints(std::move(pinPoints))
{
}

std::optional<int> ComponentHeader::limit(const QString &key) const
{
    const auto it = mLimits.constFind(key);
    if (it == mLimits.constEnd())
        return std::nullopt;
    return *it;
}

QStringList ComponentHeader::referencedFiles() const
{
    return mInfo.referencedFiles();
}

ComponentHeader parseFrame(const Tebik::JsonObjectJP &entry, const QString &dsdId, const QString &frameId,
                           const QString &archivePath)
{
    const int category = entry.getInt(QStringLiteral("frame_category"));
    // Only flown frames (category 0) hang the way they are drawn.
    SpeakerComponentInfo info = RiggingGeometry::parsePart(entry, dsdId, frameId, archivePath, category != 0);

    QList<ComponentHeader::Vec3> pinPoints;
    const QList<Tebik::JsonArrayJP> points = entry.getArray(QStringLiteral("pin_points")).arrays();
    pinPoints.reserve(points.size());
    for (const Tebik::JsonArrayJP &point : points)
        pinPoints << Tebik::jsonToVec3(point);

    QMap<QString, int> limits;
    if (const std::optional<Tebik::JsonObjectJP> limit = entry.optObject(QStringLiteral("limit"))) {
        if (const std::optional<Tebik::JsonObjectJP> number = limit->optObject(QStringLiteral("number"))) {
            for (const QString &key : number->keys())
                limits.insert(key, number->getInt(key));
        }
    }
    return ComponentHeader(category, std::move(info), std::move(limits), std::move(pinPoints));
}

} // namespace Tebil
