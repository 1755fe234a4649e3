#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Tebik {
struct JsonObjectJP;
}

namespace Tebil {

class SpeakerLibrary;
class SystemSetup;

/*!
 * One failure situation of a setup: which channels of which DSPs are muted
 * and which model id every DSP that keeps working runs then. DSPs are
 * numbered over the setup's elements in order, and within an element in the
 * order of its component's DSP definitions.
 */
struct FailureMode
{
    QString id;
    QString description;
    QString shortName;
    //! The model ids of the DSPs that keep working, in ascending DSP order.
    QList<quint16> modelIds;
    //! DSP index -> muted channel numbers, as the definition lists them.
    QMap<int, QList<int>> mutedDspChannels;
    //! DSP indices that are not fully muted, ascending.
    QList<int> activeDsps;
    //! One model id per DSP of the setup; 0 for a fully muted DSP.
    QList<quint16> dspModelIds;

    //! How the failure mode is shown: its short name, else its id.
    QString displayName() const { return shortName.isEmpty() ? id : shortName; }

    //! Throws the Tebik::ConfigurationError family.
    static FailureMode fromJson(const Tebik::JsonObjectJP &entry, const SystemSetup &setup,
                                const SpeakerLibrary *library);
};

//! Failure modes that fall back together.
struct FallbackGroup
{
    QString id;
    QString name;
    QString description;
    QList<FailureMode> failureModes;

    static FallbackGroup fromJson(const Tebik::JsonObjectJP &entry, const SystemSetup &setup,
                                  const SpeakerLibrary *library);
    QStringList failureModeIds() const;
};

//! The "muted_dsp_channels" of a failure-mode entry; "all" is bounded by the setup's DSPs.
QMap<int, QList<int>> parseMutedDspChannels(const Tebik::JsonObjectJP &entry, const SystemSetup &setup,
                                            const SpeakerLibrary *library);

} // namespace Tebil
