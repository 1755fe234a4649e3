#pragma once

// The tables of the device doctor: what each component of a device reports
// as its name, its firmware and its presets, built once from a snapshot.

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/device/firmwareversionnumber.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>

namespace Zuv::Sui {

//! One preset to remove; no components means every component holds it.
struct PresetRemoval
{
    Tebik::PresetInfoList::Index index;
    QList<int> components;
};

//! Components as "#1, #3" (0-based in, 1-based out).
QString componentNumbersText(const QList<int> &components);

//! The distinct names the components report, each with the components reporting it.
class InconsistentDeviceInfoModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Row
    {
        QString name;
        QList<int> components;
    };

    InconsistentDeviceInfoModel(const Tebik::DeviceData &data, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<Row> &rows() const { return mRows; }

private:
    QList<Row> mRows;
};

//! The firmware version of each component.
class InconsistentFirmwareModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    InconsistentFirmwareModel(const Tebik::DeviceData &data, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QList<Tebik::FirmwareVersionNumber> versions() const { return mVersions; }

private:
    QList<Tebik::FirmwareVersionNumber> mVersions;
};

/*!
 * The presets of all components merged into one list: a preset at the same
 * position with the same name and Index on several components is one row.
 */
class InconsistentPresetListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum ExtPresetState {
        Okay = 0,
        Incompatible = 1,
        Incomplete = 2,
    };
    Q_ENUM(ExtPresetState)

    static constexpr int IndexRole = Qt::UserRole;
    static constexpr int ComponentsRole = Qt::UserRole + 1;

    struct Row
    {
        Tebik::PresetInfoList::Entry entry; //!< its state is the state combined over the components
        QList<int> components;
        int position = 0;
    };

    InconsistentPresetListModel(const QList<QList<Tebik::PresetInfoList::Entry>> &componentLists,
                                QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    //! Exactly 0, 1, ... componentCount - 1.
    bool isOnAllComponents(const QList<int> &components) const;
    ExtPresetState stateOf(int row) const;
    QString stateText(int row, bool withComponents) const;

    int componentCount() const { return mComponentCount; }
    const QList<Row> &rows() const { return mRows; }

private:
    int mComponentCount;
    QList<Row> mRows;
};

//! The rows of the preset model whose state is one of the accepted states.
class InconsistentPresetsByStateModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    InconsistentPresetsByStateModel(InconsistentPresetListModel *source, QObject *parent = nullptr);

    //! ExtPresetState values; an empty list accepts nothing.
    void setStates(const QList<int> &states);
    QList<int> states() const { return mStates; }
    //! The preset of a row of this proxy, with no components when it is on all of them.
    PresetRemoval presetAt(int row) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    InconsistentPresetListModel *mSource;
    QList<int> mStates;
};

} // namespace Zuv::Sui

Q_DECLARE_METATYPE(Zuv::Sui::PresetRemoval)
