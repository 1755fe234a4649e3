#pragma once

// What the preset list models and their drag data share: the rows of
// dragged presets in their database and the child rows of a model row.

#include <QAbstractItemModel>
#include <QDebug>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace Tebil {

//! The rows as decimal numbers joined by ", ".
QString presetRowsText(const QList<int> &rows);

//! The valid indexes of column 0 under parent, in row order.
QModelIndexList childIndexes(const QAbstractItemModel &model, const QModelIndex &parent);

/*!
 * The database row of every info, in order; none, with a warning, when an
 * info knows its preset only by a device position, since such a preset
 * cannot be taken from the database.
 */
template<typename Info>
std::optional<QList<int>> databaseRowsOf(const QList<Info> &infos)
{
    QList<int> rows;
    rows.reserve(infos.size());
    for (const Info &info : infos) {
        const int *row = std::get_if<int>(&info.location);
        if (!row) {
            qWarning() << "Preset list: a preset without database row cannot be dragged";
            return std::nullopt;
        }
        rows.append(*row);
    }
    return rows;
}

} // namespace Tebil
