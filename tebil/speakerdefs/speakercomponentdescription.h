#pragma once

#include <QString>
#include <QStringList>

namespace Tebik {
struct JsonObjectJP;
}

namespace Tebil {

class SpeakerLibrary;

//! A loudspeaker component of a speaker definition ("speaker_components").
class SpeakerComponentDescription
{
public:
    //! A limiter of a definition ("limiters"), shared by the components that name it.
    struct Limiter
    {
        QString id;
    };

    SpeakerComponentDescription() = default;
    //! Reads one entry of "speaker_components"; throws the Tebik::ConfigurationError family.
    SpeakerComponentDescription(const Tebik::JsonObjectJP &entry, const QString &dsdId, const QString &id,
                                const QString &archivePath, const SpeakerLibrary *library);

    const QString &id() const { return mId; }
    const QString &dsdId() const { return mDsdId; }
    //! Archive entries the component refers to.
    QStringList referencedFiles() const;

private:
    QString mId;
    QString mDsdId;
};

} // namespace Tebil
