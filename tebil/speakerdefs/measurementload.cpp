#include "tebil/speakerdefs/measurementload.h"

#include "tebik/preset/exception.h"
#include "tebik/preset/jsonjp.h"

namespace Tebil {

// The DAT and SPK-folder readers register their symmetries here; until then
// no symmetry has a reader.
std::optional<QFuture<MeasurementPtr>> startMeasurementLoad(const Tebik::JsonObjectJP &description,
                                                            const QString &archivePath, bool checkOnly)
{
    Q_UNUSED(archivePath)
    Q_UNUSED(checkOnly)
    const QString symmetry = description.getString(QStringLiteral("symmetry"));
    throw Tebik::ConfigurationError(QStringLiteral("symmetry"), QStringLiteral("%1 is not known").arg(symmetry));
}

} // namespace Tebil
