/*
 * Turns row numbers into text and collects the child indexes of a model row.
 */
#include "tebil/devpresets/lists/presetrows.h"

#include <QStringList>

namespace Tebil {

QString presetRowsText(const QList<int> &rows)
{
    QStringList texts;
    texts.reserve(rows.size());
    for (int row : rows)
        texts.append(QString::number(row));
    return texts.join(QStringLiteral(", "));
}

QModelIndexList childIndexes(const QAbstractItemModel &model, const QModelIndex &parent)
{
    QModelIndexList children;
    // Asks rowCount() and not hasChildren(), so children that a model hides from tree views are
    // found too.
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex child = model.index(r, 0, parent);
        if (child.isValid())
            children.append(child);
    }
    return children;
}

} // namespace Tebil
