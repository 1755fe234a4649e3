#include "tebil/scenario/devices/deviceobject.h"

#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/presets/presetaddresssets.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/file/scenariofile.h"
#include "tebil/scenario/scenariomodels.h"
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/dpreset.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlField>
#include <QSqlQuery>

#include <stdexcept>

namespace Tebil {

namespace {

const QString kDsp = QStringLiteral("dsp");
const QString kDab = QStringLiteral("dab");

QStringList columnsOf(const QString &table, int fileVersion)
{
    const ScenarioTableLayout *layout = scenarioTableLayout(table);
    return layout ? layout->columnsFor(fileVersion) : QStringList();
}

void execBound(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery query(db);
    query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    execOrThrow(query);
}

} // namespace

PresetVerificationError::PresetVerificationError(const QString &reason)
    : Tebik::Exception(QStringLiteral("PresetVerificationError: %1").arg(reason))
    , mReason(reason)
{
}

DeviceObject::DeviceObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record)
    : AbstractPersistentObject(model, record)
    , mDependentKeyMap{{QStringLiteral("dsp.device_type_id"), {QStringLiteral("calc.device_type")}},
                       {QStringLiteral("dsp.filter_state"), {QStringLiteral("calc.filter_state_eff")}},
                       {QStringLiteral("dsp.user_preset"), {QStringLiteral("calc.filter_state_eff")}}}
{
    connect(this, &AbstractPersistentObject::somethingChanged, this, [this](const QString &column) {
        if (column == QLatin1String("name"))
            Q_EMIT nameChanged();
    });
}

DeviceObject::~DeviceObject() = default;

int DeviceObject::effectiveFilterState()
{
    return filterState();
}

DeviceIdentity DeviceObject::deviceIdentity() const
{
    DeviceObject *device = self();
    DeviceIdentity identity;
    identity.category = device->value(QStringLiteral("category")).toInt();
    identity.vendorId = 255;
    identity.deviceTypeId = 0;
    identity.modelId = 0;
    if (device->dspId() >= 0) {
        const QVariant vendor = device->value(QStringLiteral("dsp.vendor_id"));
        const QVariant type = device->value(QStringLiteral("dsp.device_type_id"));
        identity.vendorId = vendor.isNull() ? 255 : quint8(vendor.toUInt());
        identity.deviceTypeId = type.isNull() ? 0 : type.toInt();
        identity.modelId = quint16(device->value(QStringLiteral("dsp.model_id")).toUInt());
    }
    return identity;
}

QList<DeviceDiagnostic> DeviceObject::diagnostics()
{
    return {};
}

QStringList DeviceObject::outPortIds()
{
    return {};
}

QStringList DeviceObject::inPortIds()
{
    return {};
}

bool DeviceObject::isClonable() const
{
    return false;
}

bool DeviceObject::isPresetDsdCompatible()
{
    return true;
}

bool DeviceObject::isXglcExportable() const
{
    return false;
}

bool DeviceObject::isFullUserSelectionMode()
{
    return false;
}

Tebik::DPreset *DeviceObject::dspPreset()
{
    return nullptr;
}

QList<quint16> DeviceObject::requiredModelIds()
{
    return {};
}

QString DeviceObject::verifyPreset(const Tebik::DPreset *)
{
    return QString();
}

void DeviceObject::presetRefChanged() {}

int DeviceObject::dspId()
{
    const QVariant id = value(QStringLiteral("dsp_id"));
    return id.isNull() ? -1 : id.toInt();
}

int DeviceObject::dabId()
{
    const QVariant id = value(QStringLiteral("device_dab_id"));
    return id.isNull() ? -1 : id.toInt();
}

int DeviceObject::deviceTypeId() const
{
    const QVariant type = self()->value(QStringLiteral("dsp.device_type_id"));
    return type.isNull() ? 0 : type.toInt();
}

quint8 DeviceObject::vendorId()
{
    const QVariant vendor = value(QStringLiteral("dsp.vendor_id"));
    return vendor.isNull() ? 255 : quint8(vendor.toUInt());
}

std::optional<quint32> DeviceObject::uniqueId()
{
    const QVariant id = value(QStringLiteral("dsp.unique_id"));
    if (id.isNull())
        return std::nullopt;
    return quint32(id.toLongLong());
}

double DeviceObject::masterGain()
{
    return value(QStringLiteral("dsp.master_gain")).toDouble();
}

quint8 DeviceObject::userInput()
{
    const QVariant stored = value(QStringLiteral("dsp.user_input"));
    const qlonglong input = stored.toLongLong();
    if (input < 0 || input > 255) {
        qWarning() << "Ignoring illegal UserInput" << stored << "in" << name();
        return 0;
    }
    return quint8(input);
}

int DeviceObject::filterState()
{
    return value(QStringLiteral("dsp.filter_state")).toInt();
}

void DeviceObject::setFilterState(int state)
{
    setValue(QStringLiteral("dsp.filter_state"), state);
}

QString DeviceObject::typeIdText()
{
    if (dspId() < 0)
        return QStringLiteral("0x??:????:????");
    const DeviceIdentity identity = deviceIdentity();
    return Tebik::formatDeviceTypeId(identity.vendorId, identity.deviceTypeId, identity.modelId);
}

DbManager *DeviceObject::dspDescription()
{
    ScenarioDbManager *manager = scenarioManagerOf(this);
    DspLibrary *library = manager ? manager->dspLibrary() : nullptr;
    if (!library)
        return nullptr;
    const int row = library->rowOf(typeIdText());
    return row >= 0 ? library->definitionAt(row) : nullptr;
}

Tebik::DeviceSpecMini DeviceObject::typeId()
{
    ScenarioDbManager *manager = scenarioManagerOf(this);
    const SpeakerLibrary *library = manager ? manager->speakerLibrary() : nullptr;
    if (!library)
        return Tebik::DeviceSpecMini{};
    return DeviceIdentity::deviceTypeIdOf(deviceIdentity(), *library);
}

QString DeviceObject::name()
{
    return value(QStringLiteral("name")).toString();
}

void DeviceObject::setName(const QString &name)
{
    setValue(QStringLiteral("name"), name);
}

QPoint DeviceObject::dabCoord()
{
    if (dabId() < 0)
        return QPoint(-1, -1);
    const QSqlRecord &dab = record(kDab);
    if (dab.isEmpty() || dab.value(QStringLiteral("dab_x")).isNull())
        return QPoint(-1, -1);
    return QPoint(dab.value(QStringLiteral("dab_x")).toInt(), dab.value(QStringLiteral("dab_y")).toInt());
}

bool DeviceObject::hasDab()
{
    return dabId() >= 0;
}

void DeviceObject::setDabCoord(const QPoint &point)
{
    if (dabId() < 0) {
        const bool done = runTransaction([this, point] {
            QSqlRecord row;
            QSqlField x(QStringLiteral("dab_x"));
            x.setValue(point.x());
            QSqlField y(QStringLiteral("dab_y"));
            y.setValue(point.y());
            row.append(x);
            row.append(y);
            const int newId = insertRecord(database(), row, QStringLiteral("device_dab"));
            storeValue(QStringLiteral("device_dab_id"), newId);
            updateRecord(database(), mainRecord(), QStringLiteral("device"));
        });
        if (!done) {
            // The row was rolled back: the cached id must not point at it.
            storeValue(QStringLiteral("device_dab_id"), QVariant());
            return;
        }
        forgetRecord(kDab);
        Q_EMIT hasDabChanged();
        Q_EMIT dabCoordChanged();
        return;
    }
    if (dabCoord() == point)
        return;
    setValue(QStringLiteral("dab.dab_x"), point.x());
    setValue(QStringLiteral("dab.dab_y"), point.y());
    Q_EMIT dabCoordChanged();
}

void DeviceObject::deleteFromDb()
{
    const int ownId = id();
    const int dsp = dspId();
    const int dab = dabId();
    const QSqlDatabase db = database();
    execBound(db, QStringLiteral("DELETE FROM routing WHERE in_device_id=?;"), {ownId});
    execBound(db, QStringLiteral("UPDATE routing SET out_device_id = ?, out_port_id = ? WHERE out_device_id=?;"),
              {virtualMatrixRowId, vmDirectPortId(), ownId});
    execBound(db, QStringLiteral("DELETE FROM device_group_devices WHERE member_id=?;"), {ownId});
    execBound(db, QStringLiteral("DELETE FROM device WHERE id=?;"), {ownId});
    if (dsp >= 0)
        execBound(db, QStringLiteral("DELETE FROM dsp WHERE id=?;"), {dsp});
    if (dab >= 0)
        execBound(db, QStringLiteral("DELETE FROM device_dab WHERE id=?;"), {dab});
}

void DeviceObject::writeToDb()
{
    const QSqlDatabase db = database();
    updateRecord(db, mainRecord(), QStringLiteral("device"));
    if (dspId() >= 0)
        updateRecord(db, dspRecord(), QStringLiteral("dsp"));
    if (dabId() >= 0)
        updateRecord(db, record(kDab), QStringLiteral("device_dab"));
}

QSqlRecord DeviceObject::loadRecord(const QString &prefix)
{
    const int version = model() ? model()->scenarioFileVersion() : scenarioFileVersion;
    if (prefix.isEmpty())
        return selectRecord(database(), QStringLiteral("device"), columnsOf(QStringLiteral("device"), version), id());
    if (prefix == kDsp) {
        const int dsp = dspId();
        return dsp < 0 ? QSqlRecord()
                       : selectRecord(database(), QStringLiteral("dsp"), columnsOf(QStringLiteral("dsp"), version), dsp);
    }
    if (prefix == kDab) {
        const int dab = dabId();
        return dab < 0 ? QSqlRecord()
                       : selectRecord(database(), QStringLiteral("device_dab"), {"id", "dab_x", "dab_y"}, dab);
    }
    return QSqlRecord();
}

QStringList DeviceObject::dependentColumns(const QString &column)
{
    return mDependentKeyMap.value(column);
}

void DeviceObject::aboutToSetValue(const QString &column, const QVariant &value)
{
    if (column == QLatin1String("dsp.user_preset")) {
        updatePresetModified();
    } else if (column == QLatin1String("dsp.local_preset_id")) {
        qDebug() << "Setting" << column << "to" << value;
        if (mIsPresetModified) {
            mIsPresetModified = false;
            Q_EMIT isPresetModifiedChanged();
        }
    }
}

QVariant DeviceObject::calculatedValue(const QString &name)
{
    if (name == QLatin1String("is_preset_modified"))
        return mIsPresetModified;
    if (name == QLatin1String("filter_state_eff"))
        return effectiveFilterState();
    return AbstractPersistentObject::calculatedValue(name);
}

QStringList formatAngleList(const QList<double> &angles, const QLocale &locale)
{
    QStringList labels;
    labels.reserve(angles.size());
    for (double angle : angles)
        labels << QStringLiteral("%1°").arg(locale.toString(angle, 'f', 1));
    return labels;
}

} // namespace Tebil

namespace Tebil {

PresetRef DeviceObject::lpRef()
{
    const QVariant localId = value(QStringLiteral("dsp.local_preset_id"));
    if (!localId.isNull()) {
        ScenarioDbManager *manager = scenarioManagerOf(this);
        PresetsSystemModel *presets = manager ? manager->presetsModel() : nullptr;
        if (!presets)
            return PresetRef();
        return PresetRef(qobject_cast<PresetObject *>(presets->objectAt(presets->rowOfId(localId.toInt()))));
    }

    const QJsonObject stored =
        QJsonDocument::fromJson(value(QStringLiteral("dsp.factory_preset_ref")).toString().toUtf8()).object();
    if (stored.isEmpty())
        return PresetRef();
    const Tebik::DeviceSpecMini type = typeId();
    ScenarioDbManager *manager = scenarioManagerOf(this);
    const SpeakerLibrary *speakers = manager ? manager->speakerLibrary() : nullptr;
    const Amp2GlobalPresetLib *library = speakers ? speakers->extraPresetLib(Tebik::genericPresetLibName, type)
                                                  : nullptr;
    if (!library) {
        qWarning() << "lpRef: amp2GlobalPresetLib not found for" << type.toString();
        return PresetRef();
    }
    const int version = stored.value(QStringLiteral("version")).toInt(0);
    const int position = stored.value(QStringLiteral("pos")).toInt(0);
    if (version != library->version()) {
        qWarning() << "lpRef: ignoring ref because version mismatch" << version << "<->" << library->version();
        return PresetRef();
    }
    return PresetRef(library, position);
}

void DeviceObject::setPresetRef(const PresetRef &ref)
{
    const PresetRef::Kind kind = ref.kind();
    Tebik::DPreset *own = dspPreset();
    const Tebik::DPreset *offered = nullptr;
    try {
        offered = ref.preset();
    } catch (const std::out_of_range &) {
        offered = nullptr;
    }
    // Callers offer only references to presets on devices that hold one; anything
    // else is refused before the device changes.
    if (!offered)
        throw PresetVerificationError(QStringLiteral("The reference designates no preset."));
    if (!own)
        throw PresetVerificationError(QStringLiteral("The device holds no preset."));
    const QString rejection = verifyPreset(offered);
    if (!rejection.isEmpty())
        throw PresetVerificationError(rejection);

    own->assign(*offered, true);
    if (kind != PresetRef::LocalPreset) {
        setValue(QStringLiteral("dsp.local_preset_id"), QVariant());
        setValue(QStringLiteral("dsp.factory_preset_ref"),
                 QString::fromUtf8(QJsonDocument(ref.toJson()).toJson(QJsonDocument::Compact)));
    } else {
        setValue(QStringLiteral("dsp.local_preset_id"), ref.localPreset()->id());
        setValue(QStringLiteral("dsp.factory_preset_ref"), QVariant());
    }
    presetRefChanged();
}

void DeviceObject::clearPresetRef()
{
    setValue(QStringLiteral("dsp.local_preset_id"), QVariant());
    setValue(QStringLiteral("dsp.factory_preset_ref"), QVariant());
}

void DeviceObject::forgetLocalPreset(PresetObject *preset)
{
    const PresetRef ref = lpRef();
    if (preset && ref.kind() == PresetRef::LocalPreset && ref.localPreset() == preset)
        storeValue(QStringLiteral("dsp.local_preset_id"), QVariant());
}

void DeviceObject::storePresetInLocalPreset()
{
    PresetObject *local = lpRef().localPreset();
    Tebik::DPreset *own = dspPreset();
    if (!local || !own || !local->preset()) {
        qWarning() << "storePresetInLocalPreset: no local preset to store the preset of" << name() << "into";
        return;
    }
    local->preset()->assign(*own, true);
    local->setDeviceSpec(deviceIdentity());
    updatePresetModified();
}

void DeviceObject::updatePresetModified()
{
    Tebik::DPreset *own = dspPreset();
    const PresetRef ref = lpRef();
    bool modified = true;
    if (own && ref.kind() != PresetRef::NoPreset) {
        try {
            const Tebik::DPreset *referenced = ref.preset();
            modified = !referenced || !Dad::presetCompatibility(*own, *referenced);
        } catch (const std::out_of_range &) {
            // A stored position beyond the library designates no preset.
            modified = true;
        }
    }
    if (modified == mIsPresetModified)
        return;
    mIsPresetModified = modified;
    Q_EMIT somethingChanged(QStringLiteral("calc.is_preset_modified"));
    Q_EMIT isPresetModifiedChanged();
}

} // namespace Tebil
