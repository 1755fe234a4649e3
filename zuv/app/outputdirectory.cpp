/*
 * Keeps the results of earlier runs by renaming their folder before a fresh one is made.
 */
#include "zuv/app/outputdirectory.h"

#include <QDir>

namespace Zuv {

bool rotateOutputDirectory()
{
    QDir work = QDir::current();
    const QString out = QStringLiteral("out");
    if (work.exists(out) && !QDir(work.filePath(out)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        int n = 1;
        QString aside;
        do {
            // With "out (1)" taken, the second pass tries "out (2)".
            aside = QStringLiteral("%1 (%2)").arg(out).arg(n++);
        } while (work.exists(aside));
        if (!work.rename(out, aside))
            return false;
    }
    return work.mkpath(out);
}

} // namespace Zuv
