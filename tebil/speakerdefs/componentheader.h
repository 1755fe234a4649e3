#pragma once

#include "tebil/speakerdefs/speakercomponentinfo.h"

#include <QString>
#include <QStringList>

namespace Tebik {
struct JsonObjectJP;
}

namespace Tebil {

//! A rigging frame of a speaker definition ("frames").
class ComponentHeader
{
public:
    ComponentHeader() = default;
    //! Reads one entry of "frames"; throws the Tebik::ConfigurationError family.
    ComponentHeader(const Tebik::JsonObjectJP &entry, const QString &dsdId, const QString &id,
                    const QString &archivePath);
    //! A frame of the given kind (its "frame_category") with its rigging block.
    ComponentHeader(int kindWord, SpeakerComponentInfo info);

    const QString &id() const { return mId; }
    const QString &dsdId() const { return mDsdId; }
    //! The frame's "frame_category"; 0 for a flown frame.
    int kindWord() const { return mKindWord; }
    const SpeakerComponentInfo &info() const { return mInfo; }
    //! Archive entries the frame's information refers to.
    QStringList referencedFiles() const;

private:
    QString mId;
    QString mDsdId;
    int mKindWord = 0;
    SpeakerComponentInfo mInfo;
};

} // namespace Tebil
