/*
 * Runs one query on construction and then serves the name and data of each preset by row.
 */
#include "tebil/db/models/binarypresetlistsqlmodel.h"

#include "tebil/db/rowfunctions.h"

#include <QSqlRecord>

namespace Tebil {

BinaryPresetListSqlModel::BinaryPresetListSqlModel(const QSqlDatabase &database, QObject *parent)
    : QSqlQueryModel(parent)
{
    setQuery(QStringLiteral("\n\t\tSELECT name, data FROM binary_presets;"), database);
    // QSqlQueryModel may load a large result in steps, leaving rowCount() short until all is
    // fetched.
    fetchAllRows(this);
}

BinaryPresetListSqlModel::~BinaryPresetListSqlModel() = default;

QByteArray BinaryPresetListSqlModel::dataAt(int row) const
{
    return record(row).value(QStringLiteral("data")).toByteArray();
}

QString BinaryPresetListSqlModel::nameAt(int row) const
{
    return record(row).value(QStringLiteral("name")).toString();
}

} // namespace Tebil
