#pragma once

#include <QAbstractListModel>

/*!
 * The crossover types a developer preset can have, as the rows of its type
 * choice: Off, the two FIR types, FIR (Auto-LCPM), IIR and Custom. Each row
 * gives the type value /device/xover-type takes under Qt::UserRole. A choice
 * restricted to exported types shows "Off" and "IIR" disabled but keeps them,
 * so a stored type is always shown.
 */
class XoverTypeListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int rows = 6;

    explicit XoverTypeListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    //! Views read the flags anew when they open; nothing is announced.
    void setAllTypesAllowed(bool allowed);
    bool allTypesAllowed() const { return mAllTypesAllowed; }

    //! The type value of a row, -1 outside the rows.
    static int typeOfRow(int row);
    //! The text of a type value; "Off" for anything outside 1 to 5.
    static QString typeText(int type);

private:
    bool mAllTypesAllowed = true;
};
