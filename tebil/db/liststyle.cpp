#include "tebil/db/liststyle.h"

#include <atomic>

namespace Tebil {

namespace {
std::atomic<ListColourSource> weakSource{nullptr};
} // namespace

void setWeakRowColourSource(ListColourSource source)
{
    weakSource.store(source);
}

QColor weakRowColour()
{
    const ListColourSource source = weakSource.load();
    return source ? source() : QColor(Qt::gray);
}

} // namespace Tebil
