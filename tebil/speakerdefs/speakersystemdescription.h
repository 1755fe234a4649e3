#pragma once

#include <QString>

namespace Tebik {
struct JsonObjectJP;
}

namespace Tebil {

class SpeakerLibrary;

//! A loudspeaker system of a speaker definition ("speaker_systems").
class SpeakerSystemDescription
{
public:
    SpeakerSystemDescription() = default;
    //! Reads one entry of "speaker_systems"; throws the Tebik::ConfigurationError family.
    SpeakerSystemDescription(const Tebik::JsonObjectJP &entry, const QString &dsdId, const QString &id,
                             const SpeakerLibrary *library);

    const QString &id() const { return mId; }
    const QString &dsdId() const { return mDsdId; }
    //! Device type of the DSP that drives the system; 0 when it names none.
    quint32 dspTypeId() const { return mDspTypeId; }

private:
    QString mId;
    QString mDsdId;
    quint32 mDspTypeId = 0;
};

} // namespace Tebil
