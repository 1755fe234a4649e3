#include "tebik/config/uniquename.h"

#include <QSet>

namespace Tebil {

QString uniqueName(const QString &name, const QStringList &names, int limit)
{
    const QString base = name.length() + 2 <= limit ? name : name.left(qMax(0, limit - 2));
    const QSet<QString> taken(names.cbegin(), names.cend());
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1%2").arg(base).arg(n, 2);
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace Tebil
