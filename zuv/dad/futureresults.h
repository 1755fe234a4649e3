#pragma once

#include <QFuture>
#include <QList>

namespace Zuv {
namespace Dad {

//! Every result of the job in order, once it has finished; empty for a cancelled job.
QList<double> futureResultList(const QFuture<double> &future);

} // namespace Dad
} // namespace Zuv
