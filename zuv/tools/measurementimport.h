#pragma once

#include <QString>

class QWidget;

namespace Tebil {
class MeasurementListModel;
}

namespace Zuv {
namespace Sui {

/*!
 * Asks for one measurement file (starting where the setting \a settingsKey
 * points, else in the documents folder), imports it into \a measurements
 * and shows every failure in a box. Returns the new measurement's id, or -1
 * when the user cancelled or an error was shown. A successful import stores
 * the file's full path under \a settingsKey.
 */
int importCurveFiles(const QString &caption, Tebil::MeasurementListModel *measurements, QWidget *parent,
                     const QString &settingsKey);

/*!
 * Imports the file at \a path by its suffix (SPK, MLSSA ".frq", CLIO ".mls"
 * and ".crp", else a text table through the import dialog) and returns the
 * new id, or -1 when the user cancelled the text import. Throws the readers'
 * errors, Zuv::Sui::TextFileReadFailed and the measurement list's errors.
 */
int importCurveFile(const QString &path, Tebil::MeasurementListModel *measurements, QWidget *parent);

} // namespace Sui
} // namespace Zuv
