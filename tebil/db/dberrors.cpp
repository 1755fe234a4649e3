/*
 * Builds the message texts of the database exceptions and of the usual query failure detail.
 */
#include "tebil/db/dberrors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Tebik {

DbSelectFailed::DbSelectFailed(const QString &detail)
    : Exception(QStringLiteral("DB query failed: %1").arg(detail))
{
}

DbTransactionFailed::DbTransactionFailed(const QString &detail)
    : Exception(QStringLiteral("DB transaction failed: %1").arg(detail))
{
}

IllegalCurveSize::IllegalCurveSize(quint64 size)
    : Exception(QStringLiteral("Illegal curve size: %1").arg(QString::number(size)))
{
}

QString failedQueryDetail(const QSqlQuery &query)
{
    // To be read before the query runs again, since a new statement replaces both texts.
    return query.lastQuery() + QStringLiteral(" -> ") + query.lastError().text();
}

} // namespace Tebik
