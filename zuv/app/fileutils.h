#pragma once

#include "tebik/preset/util/filenames.h"
#include "tebik/widgets/savefiledialog.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

class QIODevice;

// Small file utilities several windows share.
namespace Tebik {

class PresetInfoList;

//! "0x" and at least two lower-case hexadecimal digits.
QString hexByteText(int value);

//! A curve of the table export: its name and one value per frequency.
using NamedCurve = QPair<QString, QVector<double>>;
//! Tab-separated frequency table, two decimals. Refuses (false, nothing
//! written) a curve with fewer values than frequencies.
bool writeCurveTableText(const QVector<double> &frequencies, const QList<NamedCurve> &curves, QIODevice *out);

//! Tab-separated list of the first component's presets with bank and position.
void writePresetListText(const PresetInfoList &list, QIODevice *out);

} // namespace Tebik
