#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

class QIODevice;

namespace Tebik {

//! A curve of the table export: its name and one value per frequency.
using NamedCurve = QPair<QString, QVector<double>>;
//! Tab-separated frequency table, two decimals. Refuses (false, nothing
//! written) a curve with fewer values than frequencies.
bool writeCurveTableText(const QVector<double> &frequencies, const QList<NamedCurve> &curves, QIODevice *out);

} // namespace Tebik
