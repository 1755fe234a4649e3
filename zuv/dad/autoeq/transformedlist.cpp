#include "zuv/dad/autoeq/transformedlist.h"

namespace Zuv {
namespace Dad {

QList<double> transformedList(const std::vector<double> &values, const std::function<double(double)> &function)
{
    QList<double> list;
    list.reserve(int(values.size()));
    for (double value : values)
        list.append(function(value));
    return list;
}

} // namespace Dad
} // namespace Zuv
