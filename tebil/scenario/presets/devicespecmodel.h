#pragma once

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/speakerdefs/systems/scenarioobjectinterfaces.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebik/preset/device/devicetypeid.h"

#include <QList>
#include <QString>

#include <memory>

QT_BEGIN_NAMESPACE
class QSqlQuery;
QT_END_NAMESPACE

namespace XwBin {
class PresetContext;
} // namespace XwBin

namespace Tebil {

class DbManager;
class DeviceSpecModel;
class DspLibrary;
class ScenarioDbManager;
class SpeakerLibrary;
class UserPresetContext;

/*!
 * A stored device identity that presets refer to: a row of
 * "preset_device_spec" with its component rows. Specs are shared and never
 * changed; the object reads its identity once, when it is made.
 */
class DeviceSpecObject : public AbstractPersistentObject, public DeviceSpecificationInterface
{
    Q_OBJECT

public:
    //! Throws Tebik::DbTransactionFailed when the component rows cannot be read.
    DeviceSpecObject(DeviceSpecModel *model, const QSqlRecord &record);

    DeviceIdentity deviceIdentity() const override { return mIdentity; }
    const DeviceIdentity &identity() const { return mIdentity; }

    //! The empty description when the library has no such system.
    SpeakerSystemDescription systemDescription() const;
    //! The empty setup when the system has none of that id.
    SpeakerSystemDescription::Setup setup() const;
    Tebik::DeviceSpecMini deviceTypeId() const;
    //! The installed DSP definition of this device spec's type id; null when there is none.
    DbManager *dspDefinition() const;
    //! A context over the definition's preset at that position; null without a definition. The caller owns it.
    std::unique_ptr<UserPresetContext> userPresetContext(uchar presetPosition) const;
    //! The context with the channel counts of this device spec's DSP entries. The caller owns it.
    std::unique_ptr<XwBin::PresetContext> presetContext() const;
    //! Whether a device of the scenario with a dsp row has exactly this identity.
    bool isUsed() const;
    //! The channels of every DSP entry of this device spec's components.
    int channelCount() const;
    QString shortDescription() const;
    QString description() const;

protected:
    void deleteFromDb() override;
    //! Specs are immutable: a write is refused and logged.
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;

private:
    //! The display name of the DSP definition's device type; empty without a definition.
    QString definitionName() const;

    DeviceSpecModel *const mSpecModel;
    DeviceIdentity mIdentity;
};

//! The device specs of a scenario, one object per row of "preset_device_spec".
class DeviceSpecModel : public AbstractPersistentObjectsModel
{
    Q_OBJECT

public:
    //! The manager is the parent; it gives the DSP and speaker libraries.
    explicit DeviceSpecModel(ScenarioDbManager *manager);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QString tableName() const override;
    QStringList columnList() const override;

    /*!
     * The id of the device spec equal to identity, inserted with its component rows
     * when there is none. Runs on the query's connection inside the caller's
     * transaction and does not reload: a new spec joins the model with its
     * next reload. Throws Tebik::DbTransactionFailed.
     */
    int findOrCreate(QSqlQuery &query, const DeviceIdentity &identity);
    QList<DeviceSpecObject *> deviceSpecs() const;
    DeviceSpecObject *deviceSpecAt(int row) const;
    DspLibrary *dspLibrary() const;
    SpeakerLibrary *speakerLibrary() const;
    ScenarioDbManager *manager() const { return mManager; }

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;

private:
    ScenarioDbManager *const mManager;
};

} // namespace Tebil
