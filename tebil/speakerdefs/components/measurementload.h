#pragma once

#include <QDir>
#include <QFuture>
#include <QString>

#include <functional>
#include <istream>
#include <memory>
#include <optional>

class QuaZip;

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

/*!
 * Opens the SPK file of one grid direction in a folder of an open archive:
 * "V%1H%2.spk", both angles in whole degrees with at least three digits.
 * A missing entry gives an empty stream, on which the SPK reader fails.
 */
class ZipSpkGetter
{
public:
    ZipSpkGetter(const QDir &spkDir, std::shared_ptr<QuaZip> archive);
    std::unique_ptr<std::istream> operator()(int v, int h) const;
    static QString fileName(int v, int h);

private:
    QDir mSpkDir;
    std::shared_ptr<QuaZip> mArchive;
};

//! The loader of the archive's measurement data, chosen by the description's "symmetry".
std::optional<QFuture<MeasurementPtr>> startMeasurementLoad(const Tebik::JsonObjectJP &description,
                                                            const QString &archivePath, bool checkOnly);

} // namespace Tebil
