#pragma once

#include <QString>
#include <QStringList>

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
    //! Component ids the system may use that the owning library holds, in order.
    const QStringList &componentIds() const { return mComponentIds; }
    //! Frame ids the system may use that the owning library holds, in order.
    const QStringList &frameIds() const { return mFrameIds; }
    //! Whether parts may be added freely under that setup: categories 0 and 3.
    bool isExtensible(const QString &setupId) const;
    //! Inverted routing: the parts of a placed system are numbered from the bottom.
    bool isFlyingRoutedFromBottom() const { return mIsFlyingRoutedFromBottom; }

private:
    QString mId;
    QString mDsdId;
    quint32 mDspTypeId = 0;
    int mCategory = 0;
    bool mIsFlyingRoutedFromBottom = false;
    QStringList mComponentIds;
    QStringList mFrameIds;
};

} // namespace Tebil
