#include "tebik/style/liststyle.h"

#include <atomic>

namespace Tebil {

namespace {
std::atomic<ListColourSource> weakSource{nullptr};
std::atomic<ListColourSource> alertSource{nullptr};
std::atomic<ListIconSource> warningIconSource{nullptr};
std::atomic<ThemedIconSource> themedIconSource{nullptr};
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

void setAlertRowColourSource(ListColourSource source)
{
    alertSource.store(source);
}

QColor alertRowColour()
{
    const ListColourSource source = alertSource.load();
    return source ? source() : QColor(Qt::red);
}

void setWarningRowIconSource(ListIconSource source)
{
    warningIconSource.store(source);
}

QIcon warningRowIcon()
{
    const ListIconSource source = warningIconSource.load();
    return source ? source() : QIcon();
}

void setThemedListIconSource(ThemedIconSource source)
{
    themedIconSource.store(source);
}

QIcon themedListIcon(const QString &name)
{
    const ThemedIconSource source = themedIconSource.load();
    return source ? source(name) : QIcon();
}

} // namespace Tebil
