#pragma once

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Tebik {
class RadiatorMeasurement;
struct JsonObjectJP;
} // namespace Tebik

namespace Tebil {

using MeasurementPtr = std::shared_ptr<const Tebik::RadiatorMeasurement>;

/*!
 * Starts loading one measurement of an archive on the global thread pool.
 * Returns the load's future, or nothing when the check-only flag asked for a
 * check of the description alone and nothing was started. Throws the
 * Tebik::ConfigurationError family for a description it cannot load.
 */
using MeasurementLoader = std::function<std::optional<QFuture<MeasurementPtr>>(
    const Tebik::JsonObjectJP &description, const QString &archivePath, bool checkOnly)>;

//! The loader of the archive's measurement data, chosen by the description's "symmetry".
std::optional<QFuture<MeasurementPtr>> startMeasurementLoad(const Tebik::JsonObjectJP &description,
                                                            const QString &archivePath, bool checkOnly);

} // namespace Tebil
