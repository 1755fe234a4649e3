#pragma once

#include "tebil/scenario/beam/optimizerparams.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <map>
#include <optional>

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

namespace Tebik {
class DPreset;
}

namespace Tebil {
namespace Mom {

//! The role of a listener area in a beam-steering computation.
enum class AreaType : qint32 { Sound = 0, Silence = 1, Ignore = 2 };

/*!
 * Registers AreaType under its qualified name "Tebil::Mom::AreaType", with
 * conversions from and to int, so that roles travel in QVariants, queued
 * signals and item editors; idempotent.
 */
void registerAreaTypeMetaType();
//! Writes the enumerator's name ("Sound", "Silence", "Ignore"), or the number for any other value.
QDebug operator<<(QDebug debug, AreaType type);

struct ExtendedAreaType
{
    AreaType type = AreaType::Sound;
    double adjust = 0.0; //!< dB added to a sound area's target
};

//! Virtual silence areas the projection of listener areas adds.
struct VirtualAreas
{
    bool mute_ceiling = false;
    bool mute_floor = false;
    bool mute_wall = false;
};

/*!
 * How the beam-steering filters of a beam preset were made: the area roles,
 * the target level distribution, the quality level, the optimiser settings,
 * the virtual silence areas, the scenario hash and the contrast. The preset
 * keeps it as text in three items under "device"; the FIR coefficients are
 * in the preset's FIR items, not here.
 */
struct BeamBlob
{
    static constexpr quint32 ClassVersion = 3;
    //! The algorithm ids and the newest algorithm version a beam preset may carry a blob under.
    static constexpr int AlgorithmIdOn = 2;
    static constexpr int AlgorithmIdOff = 3;
    static constexpr int AlgorithmVersion = 7;

    std::map<qint32, ExtendedAreaType> areas; //!< by listener-area id
    qint32 spl_distribution = 0;
    qint32 quality = 0; //!< 3: the optimiser settings were set by hand
    OptimizerParams optimizer_params;
    VirtualAreas virtual_areas;
    QByteArray scenario_hash;
    qint32 contrast = -1; //!< 0..4; -1 for blobs that predate it
    quint8 reserved = 0; //!< passed through unchanged by a rewrite

    //! Base64 of the compressed archive.
    static QString toString(const BeamBlob &blob);
    /*!
     * Reads a blob written by toString or an older version of it. Throws
     * std::runtime_error ("Failed to read n bytes from input stream! Read m")
     * for a short, corrupt or implausible archive.
     */
    static BeamBlob fromString(const QString &text);
    /*!
     * The blob of a beam preset; none when the preset's algorithm id or
     * version is not one that carries a blob, or (with a warning) when its
     * text does not read.
     */
    static std::optional<BeamBlob> fromPreset(const Tebik::DPreset &preset);
    //! Stores the blob with its algorithm id and version in the preset.
    static void toPreset(Tebik::DPreset &preset, const BeamBlob &blob, int algorithmId);
};

/*!
 * The optimiser settings alone in their stored form: the archive of the
 * blob's settings part, compressed as qCompress does and in Base64 text.
 */
QString optimizerParamsToString(const OptimizerParams &params);
//! Reads what optimizerParamsToString wrote; throws std::runtime_error as BeamBlob::fromString does.
OptimizerParams optimizerParamsFromString(const QString &text);

} // namespace Mom
} // namespace Tebil

Q_DECLARE_METATYPE(Tebil::Mom::AreaType)
