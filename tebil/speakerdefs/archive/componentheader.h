#pragma once

#include "tebil/speakerdefs/components/speakercomponentinfo.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tebik {
struct JsonObjectJP;
}

namespace Tebil {

/*!
 * A rigging frame of a speaker definition ("frames"): its rigging block, the
 * pin points and the limits on what it carries. A plain value; copies share
 * the limits and the block's geometry.
 */
class ComponentHeader
{
public:
    using Vec3 = SpeakerComponentInfo::Vec3;

    ComponentHeader() = default;
    //! A frame of the given kind (its "frame_category") with its rigging block.
    ComponentHeader(int kindWord, SpeakerComponentInfo info, QMap<QString, int> limits = {},
                    QList<Vec3> pinPoints = {});

    const QString &id() const { return mInfo.id; }
    //! The frame's "frame_category"; 0 for a flown frame.
    int kindWord() const { return mKindWord; }
    const SpeakerComponentInfo &info() const { return mInfo; }
    //! Under "total" the number of components the frame carries, under a component id that component's.
    const QMap<QString, int> &limits() const { return mLimits; }
    //! No value when the frame sets no such limit.
    std::optional<int> limit(const QString &key) const;
    const QList<Vec3> &pinPoints() const { return mPinPoints; }
    //! Archive entries the frame's information refers to.
    QStringList referencedFiles() const;

private:
    int mKindWord = 0;
    SpeakerComponentInfo mInfo;
    QMap<QString, int> mLimits;
    QList<Vec3> mPinPoints;
};

/*!
 * Reads one entry of "frames" whose id was read already; the cabinet drawing
 * and the picture come from the archive. Throws the Tebik::ConfigurationError
 * family at the first fault.
 */
ComponentHeader parseFrame(const Tebik::JsonObjectJP &entry, const QString &dsdId, const QString &frameId,
                           const QString &archivePath);

} // namespace Tebil
