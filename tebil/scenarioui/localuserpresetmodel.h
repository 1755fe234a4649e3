#pragma once

#include "tebil/devpresets/userpresets/abstractuserpresetlibitf.h"
#include "tebil/scenario/mapping/abstractmappeddevice.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/presets/presetref.h"
#include "tebil/scenarioui/presettablerows.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"

#include "tebik/preset/device/devicetypeid.h"

#include <QAbstractProxyModel>
#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>

namespace Tebil {

class AbstractMappedDevice;
class Amp2GlobalPresetLib;
class DeviceMapper;
class DeviceObject;
class DsdPresetLibFacade;
class PresetObject;
class PresetsSystemModel;
class ScenarioPresetDownload;

/*!
 * Every preset that can be loaded into one scenario device: first the
 * presets of the extra preset library of the device's type (library rows),
 * then the scenario presets made for the device (scenario rows), and while
 * the user names a new preset, one insertion row. Each row carries its own
 * actions: load into the device, and for scenario presets copy, rename and
 * delete. Presets dragged from a physical device of the same type are
 * downloaded into the scenario under the device's identity.
 *
 * Rows and their actions are made anew on every rebuild; views must not keep
 * action pointers across a reset or a removal. Without a device every index
 * yields nothing.
 */
class LocalUserPresetModel : public QAbstractProxyModel, public AbstractUserPresetLibItf
{
    Q_OBJECT
    Q_INTERFACES(Tebil::AbstractUserPresetLibItf)
    Q_PROPERTY(int activeRow READ activeRow NOTIFY activeRowChanged)

public:
    /*!
     * The scenario presets made for the device: by default those whose device spec
     * equals the device's identity, mounting included; otherwise those of the
     * same type id. Never the virtual-matrix preset, and nothing for an
     * identity without device type and system.
     */
    class FilterModel : public QSortFilterProxyModel
    {
    public:
        explicit FilterModel(PresetsSystemModel *presets, QObject *parent = nullptr);

        void setDeviceIdentity(const DeviceIdentity &identity, const Tebik::DeviceSpecMini &typeId);
        bool filterByMounting() const { return mFilterByMounting; }
        void setFilterByMounting(bool on);

    protected:
        bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

    private:
        PresetsSystemModel *const mPresets;
        DeviceIdentity mIdentity;
        Tebik::DeviceSpecMini mTypeId;
        bool mFilterByMounting = true;
    };

    LocalUserPresetModel(PresetsSystemModel *presets, DeviceMapper *mapper, DsdPresetLibFacade *facade,
                         QObject *parent = nullptr);
    ~LocalUserPresetModel() override;

    void setDevice(DeviceObject *device);
    DeviceObject *device() const { return mDevice.data(); }
    //! The scenario's presets the rows come from.
    PresetsSystemModel *presetsModel() const { return mPresets; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex buddy(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QMap<int, QVariant> itemData(const QModelIndex &index) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    //! The row of the device's active preset; -1 when there is none.
    int activeRow() const;
    //! Triggers the load action of the row.
    Q_INVOKABLE void loadPreset(int row);

    //! Appends the insertion row, once, and returns it for the view to edit.
    QModelIndex insertionRow();
    void removeInsertionRow();
    //! Whether the insertion row is shown, waiting for a name.
    bool hasInsertionRow() const { return mInsertion; }
    //! The row of exactly that scenario preset; -1 when none.
    int rowOfPreset(const PresetObject *preset) const;
    bool filterByMounting() const;
    void setFilterByMounting(bool on);
    bool isActivePresetModified() const;
    //! Whether a preset with fallbacks is made for the device: the window then offers to synchronise the whole library.
    bool hasPresetsWithFallbacks() const;
    //! Stores the device's current preset and identity in its active scenario preset.
    void overwriteActivePreset();
    //! Stores the device's current preset as a new scenario preset and makes it the active one.
    void saveDeviceStateAs(const QString &name);
    //! The scenario presets of the rows, in row order.
    QList<PresetObject *> scenarioPresets() const;

    // The library interface of the preset tables.
    void deletePresets(const QList<int> &rows) override;
    QString libraryTitle() const override;
    bool canDeletePresets(const QModelIndexList &selection) const override;

Q_SIGNALS:
    void presetRenameRequested(const Tebil::PresetObject *obj);
    void presetDeleteRequested(const Tebil::PresetObject *obj);
    void downloadStarted(QString what);
    void downloadFinished();
    void downloadFailed(QString explanation);
    void loadingPresetFailed(QString presetName, QString why);
    void activeRowChanged();
    void filterByMountingChanged();

private:
    struct Row
    {
        PresetRef ref;
        QList<SharedAction> actions;
        QString incompatibility;
        SharedAction copySeparator;
        SharedAction deleteSeparator;
        SharedAction deleteAction;
        SharedAction copyAction;
    };

    int libraryRowCount() const;
    bool isInsertionRow(int row) const { return mInsertion && row == mRows.size(); }
    const Row *rowAt(int row) const;
    void rebuildRows();
    Row makeRow(const PresetRef &ref);
    void refreshRow(Row &row);
    void refreshAllRows();
    void lookUpLibrary();
    void onDeviceColumnChanged(const QString &column);
    bool storeDevicePresetAs(const QString &name);
    QList<QAction *> menuOf(const Row &row) const;
    QVariant rowData(const Row &row, int column, int role) const;

    PresetsSystemModel *const mPresets;
    DeviceMapper *const mMapper;
    FilterModel *const mFilter;
    DsdPresetLibFacade *const mFacade;
    QList<Row> mRows;
    QPointer<DeviceObject> mDevice;
    QPointer<AbstractMappedDevice> mMapped;
    const Amp2GlobalPresetLib *mLibrary = nullptr;
    ScenarioPresetDownload *mDownload;
    bool mInsertion = false;
    //! A filter insertion that takes the place of the insertion row.
    bool mInsertionTakesRow = false;
};

} // namespace Tebil
