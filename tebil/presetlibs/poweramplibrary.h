#pragma once

#include "tebil/speakerdefs/archive/definitionfolder.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QString>

#include <memory>

namespace Tebik {
class DeviceConfigRepo;
} // namespace Tebik

namespace Tebil {

class PaddDbManager;
class PaddPresetListSqlModel;

/*!
 * The power-amplifier preset libraries (".padd") shipped with the application
 * and those the user installed into "power_amp_library" of the
 * application-data folder, one row each: built-in rows first. Only files that
 * open as exported libraries with a valid signature are listed.
 */
class PowerAmpLibrary : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn = 0, RevisionColumn, AmpsColumn, UninstallColumn };
    //! Every cell's "lib_id".
    static constexpr int LibIdRole = Qt::UserRole + 1;

    //! builtInFolder is the installation's "power_amp_library" folder itself.
    PowerAmpLibrary(const Tebik::DeviceConfigRepo *repository, const QDir &builtInFolder, const QDir &appDataDir,
                    QObject *parent = nullptr);
    ~PowerAmpLibrary() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    //! Null outside the rows.
    PaddDbManager *libraryAt(int row) const;
    bool isBuiltIn(int row) const { return mFolder.isBuiltInRow(row); }
    //! The preset list of the first library of that id holding the row; null when none does.
    PaddPresetListSqlModel *presetModelFor(const QString &libId, int row) const;

    //! The loader of the library's files: null for a file that does not open or fails its check.
    std::unique_ptr<QObject> loadLibrary(const QString &path) const;

private:
    const Tebik::DeviceConfigRepo *mRepository;
    DefinitionFolder mFolder;
};

} // namespace Tebil
