#pragma once

#include <QIcon>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QStandardItemModel;

#include <cstdint>
#include <functional>

class QAbstractItemModel;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPoint;
class QPushButton;
class QTableView;
class QWidget;

namespace Tebil {
namespace Cus {
class ChannelOverview;
class ConnectionModel;
class CusConChannelSortFilterModel;
class DeviceSelectionModel;
} // namespace Cus
} // namespace Tebil

//! The application's icon of that short name, variant 0 without colour; none without a style.
QIcon cusConIcon(const QString &name);

/*!
 * Opens, at pos of the anchor, the one-entry menu that asks to replace the
 * device of that unique id in the whole controller; receiver(uniqueId) runs
 * when it is chosen. The menu does not block and deletes itself when closed.
 */
void showReplaceDeviceMenu(QWidget *anchor, const QPoint &pos, std::uint32_t uniqueId,
                           const std::function<void(std::uint32_t)> &receiver);

/*!
 * The two tables of a page that connects a control to device channels: the
 * channels still available on the left, the control's connections on the
 * right, with "Add All" and "Remove All" below. It keeps the buttons in step
 * with both tables and asks for a device replacement from the connections.
 */
class CusConChannelConnector : public QObject
{
    Q_OBJECT

public:
    struct Form
    {
        QHBoxLayout *availableRow = nullptr;
        QCheckBox *showInactiveBox = nullptr;
        QTableView *channelsTable = nullptr;
        QTableView *connsTable = nullptr;
        QPushButton *addAllButton = nullptr;
        QPushButton *removeAllButton = nullptr;
        //! Under the tables: the devices on the network that cannot be controlled, and why.
        QLabel *unsupportedLabel = nullptr;
    };

    /*!
     * Puts the headings, the tables and the buttons on the rows from
     * firstRow on of the page's grid; availableRowName names the layout of
     * the left heading.
     */
    static Form buildForm(QWidget *page, QGridLayout *grid, int firstRow, const QString &availableRowName);

    //! The form's widgets belong to the page, which is also the parent.
    CusConChannelConnector(const Form &form, QWidget *page);
    ~CusConChannelConnector() override;

    //! Once, before any connection model is shown.
    void setDeviceSelection(Tebil::Cus::DeviceSelectionModel *devices);
    /*!
     * Once: the devices the whole definition names, present or not, one a
     * row. Both tables keep room for each of their names, so that choosing
     * another control does not widen them.
     */
    void setNamedDevices(QAbstractItemModel *named);
    //! The control's connections, or null to clear both tables.
    void setConnectionModel(Tebil::Cus::ConnectionModel *model);

    Tebil::Cus::ConnectionModel *connectionModel() const;
    Tebil::Cus::ChannelOverview *overview() const { return mOverview; }
    Tebil::Cus::CusConChannelSortFilterModel *availableChannels() const { return mAvailable; }

Q_SIGNALS:
    void replaceDeviceRequested(uint32_t uniqueId);

private:
    void updateButtons();
    void updateUnsupported(const Tebil::Cus::DeviceSelectionModel *devices);
    void addAll();
    void removeAll();
    void showConnectionMenu(const QPoint &pos);
    static void sizeColumns(QTableView *table);

    Form mForm;
    Tebil::Cus::ChannelOverview *mOverview = nullptr;
    Tebil::Cus::CusConChannelSortFilterModel *mAvailable = nullptr;
    QPointer<Tebil::Cus::ConnectionModel> mConnectionModel;
    QPointer<QAbstractItemModel> mNamed;
    //! What the connections' table shows while no control is: its headings, so it is as wide as it will be.
    QStandardItemModel *mNoConnections = nullptr;
    QList<QMetaObject::Connection> mModelConnections;
};
