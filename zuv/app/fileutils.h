#pragma once

#include "tebik/curves/curvetable.h"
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

//! Tab-separated list of the first component's presets with bank and position.
void writePresetListText(const PresetInfoList &list, QIODevice *out);

} // namespace Tebik
