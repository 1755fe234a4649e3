#pragma once

#include "tebik/preset/util/exception.h"

#include <QString>
#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QSqlQuery;
QT_END_NAMESPACE

namespace Tebik {

//! A SELECT failed or returned nothing where a row was required.
class DbSelectFailed : public Exception
{
public:
    explicit DbSelectFailed(const QString &detail);
};

//! A write statement, a transaction or an insert failed.
class DbTransactionFailed : public Exception
{
public:
    explicit DbTransactionFailed(const QString &detail);
};

//! A stored curve has a point count that cannot be accepted.
class IllegalCurveSize : public Exception
{
public:
    explicit IllegalCurveSize(quint64 size);
};

//! The usual detail of a failed query: its last statement, " -> " and the driver's error text.
QString failedQueryDetail(const QSqlQuery &query);

} // namespace Tebik
