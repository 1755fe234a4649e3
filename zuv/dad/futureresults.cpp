/*
 * Blocks the calling thread until the job ends, through a copy that shares its state, then
 * collects the results by index.
 */
#include "zuv/dad/futureresults.h"

namespace Zuv {
namespace Dad {

QList<double> futureResultList(const QFuture<double> &future)
{
    QFuture<double> job = future;
    job.waitForFinished();
    if (job.isCanceled())
        return {};
    QList<double> results;
    results.reserve(job.resultCount());
    for (int i = 0; i < job.resultCount(); ++i)
        results.append(job.resultAt(i));
    return results;
}

} // namespace Dad
} // namespace Zuv
