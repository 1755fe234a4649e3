#pragma once

#include <QList>
#include <QStringList>

namespace Tebil {

class OutputLayout;

//! The display name of /device/output[i] for each index, in the given order;
//! one name per index (empty for an output the preset lacks).
QStringList outputNames(const QList<int> &outputs, const OutputLayout &layout);

} // namespace Tebil
