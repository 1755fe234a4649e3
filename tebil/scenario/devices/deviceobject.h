#pragma once

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/scenario/presets/presetref.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"
#include "tebil/speakerdefs/systems/scenarioobjectinterfaces.h"

#include "tebik/preset/util/exception.h"

#include <QList>
#include <QLocale>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

class DbManager;
class PresetObject;

//! One message of a device's status, with its level: 0 check, 1 warning, 2 ban.
struct DeviceDiagnostic
{
    int level = 0;
    //! May hold rich-text line breaks "<br/>".
    QString text;
};

//! A preset that a device refused: "PresetVerificationError: <reason>".
class PresetVerificationError : public Tebik::Exception
{
public:
    explicit PresetVerificationError(const QString &reason);

    //! The rejection text as the user is shown it.
    QString reason() const { return mReason; }

private:
    QString mReason;
};

/*!
 * A device of the scenario: its "device" row joined with its "dsp" row
 * (prefix "dsp": identity, presets, input and filter state) and its
 * "device_dab" row (prefix "dab": its place on the DAB layout). The
 * categories derive from it and answer the device-level operations that
 * routing, the simulation and the device mapper call on any device.
 */
class DeviceObject : public AbstractPersistentObject, public DeviceObjectInterface
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QPoint dabCoord READ dabCoord WRITE setDabCoord NOTIFY dabCoordChanged)
    Q_PROPERTY(bool hasDab READ hasDab NOTIFY hasDabChanged)
    Q_PROPERTY(bool isPresetModified READ isPresetModified NOTIFY isPresetModifiedChanged)

public:
    DeviceObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record);
    ~DeviceObject() override;

    // What every category answers, each from its own data.
    virtual int effectiveFilterState();
    DeviceIdentity deviceIdentity() const override;
    virtual QList<DeviceDiagnostic> diagnostics();
    virtual QStringList outPortIds();
    virtual QStringList inPortIds();
    virtual bool isClonable() const;
    //! False covers the device's DSP editor until its parameters are reset.
    virtual bool isPresetDsdCompatible();
    virtual bool isXglcExportable() const;
    virtual bool isFullUserSelectionMode();
    //! The preset the device holds; not owned, null without one.
    virtual Tebik::DPreset *dspPreset();
    //! A physical device must report exactly these model ids, when any are given.
    virtual QList<quint16> requiredModelIds();
    //! Empty when the device accepts the preset, else why not.
    virtual QString verifyPreset(const Tebik::DPreset *preset);
    //! Runs after setPresetRef stored a reference.
    virtual void presetRefChanged();

    //! -1 when the device has no dsp row.
    int dspId();
    //! -1 when the device has no device_dab row, also in files before version 20.
    int dabId();
    int deviceTypeId() const override;
    quint8 vendorId();
    std::optional<quint32> uniqueId();
    double masterGain();
    //! The selected input code; 0, with a warning, for a stored value outside 0 to 255.
    quint8 userInput();
    int filterState();
    void setFilterState(int state);
    QSqlRecord &mainRecord() { return record(QString()); }
    QSqlRecord &dspRecord() { return record(QStringLiteral("dsp")); }
    //! "0x<vendor>:<type>:<model>" in hexadecimal; "0x??:????:????" without a dsp row.
    QString typeIdText();
    //! The DSP definition of the scenario's DSP library with the type id text; null when none.
    DbManager *dspDescription();
    Tebik::DeviceSpecMini typeId();

    QString name();
    void setName(const QString &name);
    //! (-1, -1) without a device_dab row.
    QPoint dabCoord();
    //! Creates the device_dab row on first use.
    void setDabCoord(const QPoint &point);
    bool hasDab();
    bool isPresetModified() const { return mIsPresetModified; }

    //! The stored reference; a library reference only when the installed library has the stored version.
    PresetRef lpRef();
    /*!
     * Takes the referenced preset over and stores the reference. Throws
     * PresetVerificationError, and changes nothing then, when the device
     * refuses the preset, holds no preset itself or the reference designates none.
     */
    void setPresetRef(const PresetRef &ref);
    void clearPresetRef();
    //! Drops a reference to a preset object that is being deleted, from the cache alone.
    void forgetLocalPreset(PresetObject *preset);
    //! Saves the device's preset and identity into the local preset it refers to; nothing without one.
    void storePresetInLocalPreset();
    void updatePresetModified();


Q_SIGNALS:
    void presetDsdCompatibilityChanged(bool compatible);
    void nameChanged();
    void dabCoordChanged();
    void hasDabChanged();
    void isPresetModifiedChanged();

protected:
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;
    void aboutToSetValue(const QString &column, const QVariant &value) override;
    QVariant calculatedValue(const QString &name) override;

    //! Mutable access for the const operations of the interface; the caches fill lazily.
    DeviceObject *self() const { return const_cast<DeviceObject *>(this); }

private:
    const QMap<QString, QStringList> mDependentKeyMap;
    bool mIsPresetModified = true;
};

//! Each angle in degrees as "<angle>°" with one decimal in the locale.
QStringList formatAngleList(const QList<double> &angles, const QLocale &locale);

} // namespace Tebil
