#pragma once

#include "tebik/preset/tree/treeitemdescription.h"

#include <QString>
#include <QtGlobal>

// FIR taps of the XW images: consecutive little-endian IEEE 754 floats.
namespace XwBin {

Tebik::FloatVector readFirTaps(const uchar *area, int tapCount);
//! Writes the taps from the start of the area; the area must hold them.
void writeFirTaps(uchar *area, const Tebik::FloatVector &taps);
//! Throws TreeExportFailure when \a taps has more than \a areaTaps entries.
void checkFirTapCount(const Tebik::FloatVector &taps, int areaTaps, const QString &channelKind);

} // namespace XwBin
