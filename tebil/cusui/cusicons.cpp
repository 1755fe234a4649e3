/*
 * Fetches an icon by name from the global style, or a null icon while the style or its provider is
 * missing.
 */
#include "tebil/cusui/cusicons.h"

#include "tebik/widgets/globalstyleparams.h"

namespace Tebil {
namespace Cus {

QIcon themedIcon(const char *name)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    if (!style || !style->iconProvider())
        return QIcon();
    return style->icon(QString::fromLatin1(name), 1, QString());
}

} // namespace Cus
} // namespace Tebil
