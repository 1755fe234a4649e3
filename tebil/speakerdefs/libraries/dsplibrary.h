#pragma once

#include "tebil/speakerdefs/archive/definitionfolder.h"

#include "tebik/preset/device/devicetypeid.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QString>

#include <memory>

namespace Tebik {
class DeviceConfigRepo;
} // namespace Tebik

namespace Tebil {

class DbManager;
class DeviceTypeUsageInterface;

/*!
 * The DSP definition files of standalone amplifiers: those shipped in
 * "demo-projects" of the application folder and those the user installed into
 * "amp_library" of the application-data folder, one row each. A definition is
 * known by its type id text.
 */
class DspLibrary : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ModelNameColumn = 0, ModelIdColumn, RevisionColumn, PresetsColumn, UninstallColumn };
    //! Every cell's type id text.
    static constexpr int TypeIdTextRole = Qt::UserRole + 1;

    struct ImportCheck
    {
        enum Code {
            Unreadable = 0,
            BadSignature,
            NoModelId,
            Incompatible,
            BuiltIn,
            NotStandalone,
            NotInstalled,
            NewerRevision,
            OlderRevision,
            SameRevision,
        };

        Code code = Unreadable;
        QString typeIdText;
        bool presetsChanged = false;
    };

    DspLibrary(const Tebik::DeviceConfigRepo *repository, const QDir &builtInBase, const QDir &appDataFolder,
               QObject *parent = nullptr);
    ~DspLibrary() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    DbManager *definitionAt(int row) const;
    //! The first row of exactly this text (case-sensitive); -1 when none.
    int rowOf(const QString &typeIdText) const;
    bool hasDefinitionFor(const Tebik::DeviceSpecMini &id) const;
    QString modelNameAt(int row) const;
    //! Installed and used by no device of the open scenario; false without one.
    bool canUninstall(int row) const;
    ImportCheck checkImport(const QString &path) const;

    void install(const QString &path, const QString &id);
    void uninstall(const QString &id);

    //! Set when the scenario database exists; not owned, null before.
    void setDeviceModel(const DeviceTypeUsageInterface *model) { mDeviceModel = model; }
    const DeviceTypeUsageInterface *deviceModel() const { return mDeviceModel; }

    //! The loader of the library's files: null for a file that is unusable or of no vendor.
    std::unique_ptr<QObject> loadDefinition(const QString &path) const;
    //! The type id text of a definition; the empty id's text without settings.
    static QString typeIdTextOf(const DbManager &definition);

private:
    DefinitionFolder::Loader loader() const;

    const Tebik::DeviceConfigRepo *mRepository;
    DefinitionFolder mFolder;
    const DeviceTypeUsageInterface *mDeviceModel = nullptr;
};

} // namespace Tebil
