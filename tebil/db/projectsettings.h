#pragma once

#include "tebil/db/persistence/sqlsingeltontable.h"

#include <QByteArray>
#include <QJsonObject>

namespace Tebil {

/*!
 * Typed access to the one row of project_settings. Project files of several
 * generations share this class: columns added in later generations are looked
 * up once at construction, and a missing column answers a fixed default.
 */
class ProjectSettings : public Tebik::SqlSingeltonTable
{
    Q_OBJECT

public:
    ProjectSettings(const QSqlDatabase &database, QObject *parent = nullptr);
    ~ProjectSettings() override;

    QJsonObject deviceConfiguration() const;
    quint8 vendorId() const;
    //! 255 for a null settings object, like a file without the column.
    static quint8 vendorId(const ProjectSettings *settings);
    int modelId() const;
    QString modelName() const;
    int revision() const;
    bool isStandalone() const;
    quint32 requiredHwFeatures() const;
    bool isFullUserSelectionMode() const;
    QByteArray brandMapping() const;
    QJsonObject brandMappingJson() const;
    QString exportTimestamp() const;

    void setDeviceConfiguration(const QJsonObject &configuration);

    bool hasDeviceConfiguration() const { return mHasDeviceConfiguration; }
    bool hasVendorId() const { return mHasVendorId; }
    bool hasRevision() const { return mHasRevision; }
    bool hasRequiredHwFeatures() const { return mHasRequiredHwFeatures; }
    bool hasFullUserSelectionMode() const { return mHasFullUserSelectionMode; }
    bool hasBrandMapping() const { return mHasBrandMapping; }
    bool hasExportTimestamp() const { return mHasExportTimestamp; }

private:
    void detectColumns();

    bool mHasDeviceConfiguration = false;
    bool mHasVendorId = false;
    bool mHasRevision = false;
    bool mHasRequiredHwFeatures = false;
    bool mHasFullUserSelectionMode = false;
    bool mHasBrandMapping = false;
    bool mHasExportTimestamp = false;
};

//! "vendor_id" of a settings row as a plain integer, without presence test.
int settingsVendorId(const Tebik::SqlSingeltonTable &settings);
//! "device_type_id" of a settings row as an integer, without presence test.
int settingsDeviceTypeId(const Tebik::SqlSingeltonTable &settings);

} // namespace Tebil
