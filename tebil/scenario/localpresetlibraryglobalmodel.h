#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QModelIndexList>
#include <QPointer>

class QMimeData;

namespace Tebil {

class DeviceMapper;
class PresetObject;
class PresetsSystemModel;
class ScenarioDbManager;

/*!
 * The scenario's local preset library as a table: one row per row of the
 * scenario's presets model, in the same order, the virtual-matrix preset
 * included. Dragged rows leave as a LocalUserPresetMimeData.
 *
 * Columns: 0 name, 1 type, 2 menu. Role 257 gives the row's preset object.
 */
class LocalPresetLibraryGlobalModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int PresetObjectRole = Qt::UserRole + 1;
    static constexpr int IsScenarioPresetRole = Qt::UserRole + 268;

    //! Neither manager nor mapper is owned; the manager's presets model gives the rows.
    LocalPresetLibraryGlobalModel(ScenarioDbManager *manager, DeviceMapper *mapper, QObject *parent = nullptr);
    ~LocalPresetLibraryGlobalModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    //! The live presets of the indexes' rows, without repeats that stand next to each other.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    /*!
     * The preset object of each index's row, one entry per index in the order
     * given, whatever the column; null where the object is gone or the row is
     * not one of this model's (a reset between selection and drag).
     */
    QList<PresetObject *> presetsAt(const QModelIndexList &indexes) const;

    ScenarioDbManager *manager() const { return mManager; }
    DeviceMapper *deviceMapper() const { return mMapper; }

private:
    struct Row
    {
        QPointer<PresetObject> preset;
    };

    Row makeRow(int presetsModelRow) const;
    void rebuildRows();

    ScenarioDbManager *const mManager;
    DeviceMapper *const mMapper;
    QPointer<PresetsSystemModel> mPresetsModel;
    QList<Row> mRows;
};

} // namespace Tebil
