#pragma once

#include <QList>

#include <functional>
#include <vector>

namespace Zuv {
namespace Dad {

//! The function applied to each value, in order; the plots draw curves in dB with it.
QList<double> transformedList(const std::vector<double> &values, const std::function<double(double)> &function);

} // namespace Dad
} // namespace Zuv
