#pragma once

#include "tebil/devpresets/userpresets/abstractuserpresetlibitf.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenarioui/presettablerows.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

namespace Tebil {

class DeviceMapper;
class PresetObject;
class PresetsSystemModel;
class ScenarioDbManager;
class ScenarioPresetDownload;
class UserPresetMimeData;

/*!
 * Every preset kept in the scenario, the virtual-matrix preset included, one
 * row per row of the presets model and in its order: name, the kind of
 * device it was made for and a menu to rename or delete it. Presets dragged
 * from a physical device are downloaded into the scenario under the identity
 * of the kind of device they came from.
 *
 * Rows and their actions are made anew on every reset of the presets model;
 * views must not keep action pointers across a reset or a removal.
 */
class LocalPresetLibraryGlobalModel : public QAbstractTableModel, public AbstractUserPresetLibItf
{
    Q_OBJECT
    Q_INTERFACES(Tebil::AbstractUserPresetLibItf)

public:
    LocalPresetLibraryGlobalModel(ScenarioDbManager *manager, DeviceMapper *mapper, QObject *parent = nullptr);
    ~LocalPresetLibraryGlobalModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    /*!
     * The preset object of each index's row, one entry per index in the order
     * given, whatever the column; null where the object is gone or the row is
     * no longer one of this model's (a reset between selection and drag).
     */
    QList<PresetObject *> presetsAt(const QModelIndexList &indexes) const;

    //! Removes the presets of the rows, in the given order; rows outside the model are skipped.
    void removePresets(const QList<int> &rows);
    //! The first row of the live preset; -1 when none.
    int rowOfPreset(const QObject *preset) const;

    // The library interface of the preset tables.
    void deletePresets(const QList<int> &rows) override { removePresets(rows); }
    QString libraryTitle() const override;
    bool canDeletePresets(const QModelIndexList &selection) const override;

Q_SIGNALS:
    void presetRenameRequested(const Tebil::PresetObject *obj);
    void presetDeleteRequested(const Tebil::PresetObject *obj);
    void downloadStarted(QString what);
    void downloadFinished();
    void downloadFailed(QString explanation);
    void presetSourceIdentificationFailed();

private:
    struct Row
    {
        QPointer<PresetObject> preset;
        QList<SharedAction> actions;
        SharedAction separator;
        SharedAction deleteAction;
    };

    Row makeRow(int presetsRow);
    void rebuildRows();
    PresetObject *presetAt(int row) const;
    void startDownload(const UserPresetMimeData *data);

    ScenarioDbManager *const mManager;
    DeviceMapper *const mMapper;
    PresetsSystemModel *const mPresets;
    QList<Row> mRows;
    ScenarioPresetDownload *mDownload;
};

} // namespace Tebil
