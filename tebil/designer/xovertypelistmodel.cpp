#include "tebil/designer/xovertypelistmodel.h"

namespace {

// The FIR types come first, Auto-LCPM being the FIR type users pick most after them.
constexpr int kXoverTypeOfRow[XoverTypeListModel::rows] = {0, 1, 2, 5, 3, 4};
constexpr int kXoverTypeIir = 3;

} // namespace

XoverTypeListModel::XoverTypeListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int XoverTypeListModel::rowCount(const QModelIndex &) const
{
    return rows;
}

int XoverTypeListModel::typeOfRow(int row)
{
    return row >= 0 && row < rows ? kXoverTypeOfRow[row] : -1;
}

QString XoverTypeListModel::typeText(int type)
{
    switch (type) {
    case 1:
        return tr("FIR (no speaker compensation)");
    case 2:
        return tr("FIR (with speaker compensation)");
    case 3:
        return tr("IIR");
    case 4:
        return tr("Custom");
    case 5:
        return tr("FIR (Auto-LCPM)");
    default:
        return tr("Off");
    }
}

QVariant XoverTypeListModel::data(const QModelIndex &index, int role) const
{
    const int type = typeOfRow(index.row());
    if (!index.isValid() || type < 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return typeText(type);
    if (role == Qt::UserRole)
        return type;
    return QVariant();
}

Qt::ItemFlags XoverTypeListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractListModel::flags(index);
    const int type = typeOfRow(index.row());
    if (!mAllTypesAllowed && (type == kXoverTypeIir || type < 1 || type > 5))
        result &= ~Qt::ItemIsEnabled;
    return result;
}

void XoverTypeListModel::setAllTypesAllowed(bool allowed)
{
    mAllTypesAllowed = allowed;
}
