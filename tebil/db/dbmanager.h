#pragma once

#include "tebil/db/abstractdddpresetdb.h"
#include "tebil/db/deviceconfiguration.h"
#include "tebil/db/projectfileinfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QSqlQuery;
QT_END_NAMESPACE

namespace Tebik {
class AmplifierCharacteristic;
class DeviceConfigRepo;
class PresetDescription;
} // namespace Tebik

namespace Tebil {

class BrandMapSource;
class DefaultFlatMeasurementListModel;
class HmxpPresetListSqlModel;
class MeasurementListModel;
class PresetContextDbMan;

//! A preset as written by an anonymising definition data export.
struct ExportedPreset
{
    QByteArray xml;
    QString name;
    int pos = 0;
};

/*!
 * One developer project database: the working project of the Designer, a
 * project file opened read-only, or exported device definition data.
 */
class DbManager : public QObject, public AbstractDddPresetDb
{
    Q_OBJECT

public:
    enum ProjectStatus {
        Okay = 0,
        DemoVersion = 1,
        NotReadable = 2,
        InvalidPresets = 3,
        CannotOpen = 4,
        NewerVersion = 5,
        InvalidMeasurements = 6,
    };

    static constexpr int currentFileVersion = 10;

    DbManager(const QString &connectionName, const Tebik::DeviceConfigRepo *repository,
              const BrandMapSource *brandMapSource, QObject *parent = nullptr);
    ~DbManager() override;

    static std::unique_ptr<DbManager> createWorkingProject(const Tebik::DeviceConfigRepo *repository,
                                                           const BrandMapSource *brandMapSource);
    //! As above on a file of the caller's choice.
    static std::unique_ptr<DbManager> createWorkingProject(const Tebik::DeviceConfigRepo *repository,
                                                           const BrandMapSource *brandMapSource,
                                                           const QString &path);
    static std::unique_ptr<DbManager> openReadOnly(const Tebik::DeviceConfigRepo *repository, const QString &path);
    static ProjectFileInfo probeProjectFile(const Tebik::DeviceConfigRepo *repository, const QString &path);
    static QString applicationProjectPath();
    static QString statusText(int status);
    static int checkFile(const QSqlDatabase &connection);

    int projectStatus() const;
    //! What probeProjectFile reports, for a file already opened read-only:
    //! a caller that goes on reading the file needs no second open.
    ProjectFileInfo fileInfo() const;
    int fileVersion() const;
    QString databaseName() const;
    bool load(const QString &path);
    bool save(const QString &path);
    void clear();
    void reloadModels();
    void setDeviceConfiguration(const QJsonObject &configuration);
    void setDeviceTypeId(int deviceTypeId);
    std::shared_ptr<PresetContextDbMan> presetContext() const { return mContext; }
    const Tebik::PresetDescription *presetDescription() const;
    const Tebik::AmplifierCharacteristic &amplifierCharacteristic() const { return *mAmplifier; }
    //! The brands the project knows, brand key to name; null when the application gave none.
    const BrandMapSource *brandMapSource() const { return mBrandMapSource; }

    //! 0 in place, 1 written but the old target not replaced, 2 failed (also
    //! for a project whose migration to the current file version failed).
    int exportDdd(const QString &target, bool withBinaryPresets, bool withPresets, bool anonymisePresets);
    QByteArray computeDddSignature(const BinaryPresetListSqlModel *binaryModel, bool includePresets,
                                   const QByteArray &brandMap, const QString &timestamp,
                                   const QList<ExportedPreset> &exported) const;
    bool checkDddSignature() const;

    PresetListSqlModel *presetModel() const override;
    bool hasBinaryPresets() const override;
    std::unique_ptr<BinaryPresetListSqlModel> binaryPresetModel() const override;
    DemoDeviceSingletonTable *demoDevices() const override { return mDemoDevices; }
    ProjectSettings *projectSettings() const override { return mSettings; }

    DefaultFlatMeasurementListModel *measurementsModel() const { return mMeasurements; }
    MeasurementListModel *extraMeasurementsModel() const { return mExtraMeasurements; }
    QSqlDatabase connection() const { return mDb; }

    //! The five CREATE TABLE statements of a project file.
    static QStringList tableStatements();

private:
    void openApplicationDb(const QString &path);
    void insertProjectSettings();
    void insertTablesAndSettings();
    bool insertDemoDeviceIfEmpty();
    void createModels();
    void fillModels(bool measurements);
    void migrate();
    bool copyAttached(QSqlQuery &query);
    void applyDeviceConfiguration();

    QSqlDatabase mDb;
    DemoDeviceSingletonTable *mDemoDevices = nullptr;
    ProjectSettings *mSettings = nullptr;
    HmxpPresetListSqlModel *mPresets = nullptr;
    DefaultFlatMeasurementListModel *mMeasurements = nullptr;
    MeasurementListModel *mExtraMeasurements = nullptr;
    std::unique_ptr<Tebik::AmplifierCharacteristic> mAmplifier;
    const Tebik::DeviceConfigRepo *mRepository;
    const BrandMapSource *mBrandMapSource;
    std::shared_ptr<PresetContextDbMan> mContext;
    //! The file check of a read-only open, made when it opened: nothing can
    //! change the file through its connection, so it is not made again.
    std::optional<int> mOpenedStatus;
};

//! The name shown for a project: model name, device type name, id text or "unknown"; "?" for old files.
QString projectDisplayName(const ProjectSettings *settings, bool idFallback);

} // namespace Tebil
