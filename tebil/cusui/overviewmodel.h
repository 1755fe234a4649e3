#pragma once

#include <QAbstractTableModel>
#include <QByteArray>

#include <memory>
#include <vector>

class QAction;

namespace Tebil {
namespace Cus {

class AbstractCusCon;
class DeviceSyncer;
class Manager;

/*!
 * All custom controllers the manager has found, one row each in the order
 * they were found: name, status, a button that opens the controller window
 * and a menu. Each row owns its actions; the model carries out none of them
 * but passes the row's entry on through a signal. A row goes when its
 * controller reaches Erased, which the synchroniser reports before it
 * deletes itself.
 */
class OverviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn = 0, StatusColumn, ControllerColumn, MenuColumn, ColumnCount };

    //! The roles the delegates of the custom-control windows paint from.
    enum Role {
        CellKindRole = Qt::UserRole + 1, //!< "connection", "button" or "menu"
        ActionsRole = Qt::UserRole + 2,  //!< the button's action, or the menu's actions
        BusyRole = Qt::UserRole + 4,     //!< requests or changes of the controller in flight
    };

    enum ActionIndex {
        SeparatorAction = 0,
        ToggleControllerAction = 1,
        EraseAction = 2,
        ShowDetailedStatusAction = 3,
        CloneForEditingAction = 4,
        SaveAction = 5,
        ActionCount = 6,
    };

    //! One row.
    class Entry
    {
    public:
        Entry(OverviewModel *model, AbstractCusCon *cusCon);
        ~Entry();
        Entry(const Entry &) = delete;
        Entry &operator=(const Entry &) = delete;

        OverviewModel *model() const { return mModel; }
        AbstractCusCon *cusCon() const { return mCusCon; }
        QAction *action(int index) const;
        //! Enables what the controller's state allows.
        void updateActions();

    private:
        OverviewModel *mModel;
        AbstractCusCon *mCusCon;
        std::vector<std::unique_ptr<QAction>> mActions;
    };

    //! The manager is not owned. Controllers it knows already are not shown.
    explicit OverviewModel(Manager *manager, QObject *parent = nullptr);
    ~OverviewModel() override;

    //! The action at index of the row of cusCon; null without such a row or index.
    QAction *actionFor(const AbstractCusCon *cusCon, int index) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void toggleControllerRequested(const Tebil::Cus::OverviewModel::Entry *mbDev, bool isToBeShown);
    void eraseRequested(const Tebil::Cus::OverviewModel::Entry *mbDev);
    void editRequested(const Tebil::Cus::OverviewModel::Entry *mbDev);
    void saveRequested(const Tebil::Cus::OverviewModel::Entry *mbDev);
    void showDetailedStatusRequested(const Tebil::Cus::OverviewModel::Entry *mbDev);

private:
    void addEntry(const QByteArray &cusConId);
    void onStateChanged(DeviceSyncer *syncer);
    int rowOf(const AbstractCusCon *cusCon) const;

    Manager *mManager;
    std::vector<std::unique_ptr<Entry>> mEntries;
};

} // namespace Cus
} // namespace Tebil
