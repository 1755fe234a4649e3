#pragma once

#include "tebik/binpreset/cuscon/cusconctltype.h"
#include "tebik/device/cuscon/cuscondefinition.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;

namespace Tebik {
class Device;
}

namespace Tebil {

class DeviceManager;

namespace Cus {

class ConnectionModel;
class DeviceSelectionModel;
class DevicesContainedInDescModel;
class Manager;

//! The translated name of a control kind; empty for NOTSET and unknown values.
QString ctlTypeName(Tebik::CusConCtlType type);

/*!
 * The controls of a custom controller being created: name, kind and default
 * EQ of each, with the connections edited in a connection model of its own.
 * Tracks the devices the controls reach, judges whether the definition can be
 * installed and builds it.
 */
class DefinitionModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn = 0, TypeColumn, RemoveColumn, ColumnCount };

    //! What keeps the definition from being installed, in the order it is checked.
    enum ModelState { NoDevices = 0, TooManyDevices = 1, DevicesOffline = 2, ControlsIncomplete = 3, Valid = 4 };

    //! The number of bands of an EQ control's default value, read and set in column 0.
    static constexpr int NBandsRole = Qt::UserRole;
    //! Devices the controls of one controller may reach.
    static constexpr int MaxDevices = 250;
    //! Characters a device keeps of a control name.
    static constexpr int MaxControlNameLength = Tebik::CusConDefinition::ControlNameWidth - 1;

    //! One row. Its control holds the connections it was created with; the current ones are in connections.
    struct Entry
    {
        Tebik::CusConCtlDefinition control;
        std::unique_ptr<ConnectionModel> connections;
        std::unique_ptr<QAction> removeAction;

        Entry();
        Entry(Entry &&) noexcept;
        Entry &operator=(Entry &&) noexcept;
        ~Entry();
    };

    //! Neither manager is owned.
    DefinitionModel(DeviceManager *deviceManager, Manager *manager, QObject *parent = nullptr);
    ~DefinitionModel() override;

    //! Appends the control; returns its row.
    int addControl(const Tebik::CusConCtlDefinition &control);
    //! Replaces every row by the definition's controls; definitionActuallyChanged is not emitted.
    void setDefinition(const Tebik::CusConDefinition &definition);
    //! A definition with a new identifier of its own, holding the controls with their current connections.
    std::unique_ptr<Tebik::CusConDefinition> buildDefinition(const QString &name, const QColor &colour) const;

    //! Throws std::out_of_range for a row that does not exist.
    const Entry &entry(int row) const;
    //! The row's connections, told about the controls before it first; throws std::out_of_range.
    ConnectionModel *connectionModel(int row);

    QStringList controlNames() const;
    QStringList controlNamesOfType(Tebik::CusConCtlType type) const;
    //! The devices of all connections; 0 stands for a connection without device.
    QSet<quint32> connectedDeviceIds() const;
    //! The connected devices that are known, by unique id.
    std::vector<Tebik::Device *> controlledDevices() const;
    ModelState modelState() const;
    void replaceDevice(quint32 oldUniqueId, quint32 newUniqueId);

    DeviceSelectionModel *deviceSelection() const { return mDeviceSelection; }
    DevicesContainedInDescModel *devicesInDescription() const { return mDevicesInDescription; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    //! A control was added or removed, a name set, or a control's connections changed.
    void definitionActuallyChanged();
    void controlledDevicesChanged();
    void modelStateChanged();
    //! The band count of the EQ control at ctlIdx was set.
    void nEqsChanged(QModelIndex ctlIdx);

private:
    Entry makeEntry(const Tebik::CusConCtlDefinition &control);
    void removeEntry(const QAction *action);
    void updateControlledDevices();
    //! The name cell of the row holding the connections, whose completeness its colour and tip show.
    void emitNameChanged(const ConnectionModel *connections);
    //! The control with the row's current connections.
    Tebik::CusConCtlDefinition currentControl(int row) const;
    bool setName(const QModelIndex &index, const QString &text);
    bool setNBands(const QModelIndex &index, int nBands);

    DeviceSelectionModel *mDeviceSelection;
    DevicesContainedInDescModel *mDevicesInDescription;
    Manager *mManager;
    std::vector<Entry> mEntries;
    bool mLoading = false;
    mutable QIcon mRemoveIcon;
};

} // namespace Cus
} // namespace Tebil
