#pragma once

#include <QString>

class QIODevice;

namespace Tebik {

class PresetInfoList;

//! "0x" and at least two lower-case hexadecimal digits.
QString hexByteText(int value);

//! Tab-separated list of the first component's presets with bank and position.
void writePresetListText(const PresetInfoList &list, QIODevice *out);

} // namespace Tebik
