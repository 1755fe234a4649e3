#pragma once

#include "tebil/speakerdefs/speakercomponentinfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace Tebik {
class BiquadFilter;
struct JsonObjectJP;
} // namespace Tebik

namespace Tebil {

class SpeakerLibrary;

//! A loudspeaker component of a speaker definition ("speaker_components").
class SpeakerComponentDescription
{
public:
    /*!
     * A limiter of a definition ("limiters"), shared by the components that
     * name it. Values are kept as the definition gives them; the code that
     * applies a limiter decides on their units.
     */
    struct Limiter
    {
        struct Band
        {
            double powerThreshold = 0.0;
            QList<std::shared_ptr<Tebik::BiquadFilter>> filters;
        };
        struct RmsBand
        {
            double powerThreshold = 0.0;
            double timeConstant = 0.0;
            double releaseRate = 0.0;
            QList<std::shared_ptr<Tebik::BiquadFilter>> filters;
        };

        double ampMaxPower = 0.0;
        double speakerImpedance = 0.0;
        QList<Band> bands;
        QList<RmsBand> rmsBands;
    };

    SpeakerComponentDescription() = default;
    //! Reads one entry of "speaker_components"; throws the Tebik::ConfigurationError family.
    SpeakerComponentDescription(const Tebik::JsonObjectJP &entry, const QString &dsdId, const QString &id,
                                const QString &archivePath, const SpeakerLibrary *library);

    const QString &id() const { return mId; }
    const QString &dsdId() const { return mDsdId; }
    //! The component's rigging block (name, weight, drawing, connections).
    const SpeakerComponentInfo &info() const { return mInfo; }
    //! Archive entries the component refers to.
    QStringList referencedFiles() const;

private:
    QString mId;
    QString mDsdId;
    SpeakerComponentInfo mInfo;
};

} // namespace Tebil
