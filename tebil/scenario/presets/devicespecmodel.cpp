/*
 * Turns rows of the spec table into objects with a fixed identity and answers questions about them
 * by combining that identity with the scenario's speaker and DSP libraries. An object copies its
 * columns and component rows when it is constructed, but fetches the libraries through its model
 * at each call, so names, setups and channel counts follow the libraries of the moment. A missing
 * manager or library gives null, empty or default results. To store an identity, the model
 * searches its loaded objects first and then the table, where a row is inserted only if both
 * searches find nothing equal.
 */
#include "tebil/scenario/presets/devicespecmodel.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/devpresets/userpresets/userpresetcontext.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/presets/devicespecrows.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/binpreset/xw/xwpresetcontext.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/tree/dpreset.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlQuery>

namespace Tebil {

namespace {

const QString kSpecTable = QStringLiteral("preset_device_spec");

// Vendor, device type and the whole set of model ids must match. The result points into the
// built-in table itself, so the caller must not delete it; null means no entry matches.
const Tebik::BuiltInDeviceModel *builtInModelFor(const Tebik::DeviceSpecMini &typeId)
{
    for (const Tebik::BuiltInDeviceModel &model : Tebik::builtInDeviceModels) {
        if (model.typeId.vendorId == typeId.vendorId && model.typeId.deviceTypeId == typeId.deviceTypeId
            && model.typeId.modelIds == typeId.modelIds)
            return &model;
    }
    return nullptr;
}

QString unknownSystemName()
{
    return QStringLiteral("-- unknown --");
}

} // namespace

// Fields are read by position, in the order of DeviceSpecModel::columnList(): id is 0, category 1,
// up to cluster_setup at 6. Reordering that list without changing these indexes would fill the
// identity with values from the wrong columns.
DeviceSpecObject::DeviceSpecObject(DeviceSpecModel *model, const QSqlRecord &record)
    : AbstractPersistentObject(model, record)
    , mSpecModel(model)
{
    mIdentity.category = record.value(1).toInt();
    // Only the low byte is kept, so a stored 260 (0x104) would be read as 4.
    mIdentity.vendorId = quint8(record.value(2).toInt() & 0xff);
    mIdentity.deviceTypeId = record.value(3).toInt();
    mIdentity.modelId = quint16(record.value(4).toInt());
    mIdentity.systemType = record.value(5).toString();
    mIdentity.clusterSetup = record.value(6).toString();

    QSqlQuery components(database());
    // The order matters because sameDeviceSpec() compares components by position; unordered rows
    // could make an equal spec look different.
    components.prepare(QStringLiteral("SELECT component_type, mount_angle FROM preset_device_spec_component\n"
                                      "WHERE device_spec_id=?\n"
                                      "ORDER BY id;"));
    components.addBindValue(record.value(0).toInt());
    execOrThrow(components);
    while (components.next())
        mIdentity.components.append(ComponentRef{components.value(0).toString(), components.value(1).toDouble()});
}

// Looked up by system type at each call and returned by value, so the caller's copy does not
// depend on the library staying in place.
SpeakerSystemDescription DeviceSpecObject::systemDescription() const
{
    const SpeakerLibrary *library = mSpecModel->speakerLibrary();
    return library ? library->systemDescription(mIdentity.systemType) : SpeakerSystemDescription();
}

SpeakerSystemDescription::Setup DeviceSpecObject::setup() const
{
    return systemDescription().setup(mIdentity.clusterSetup);
}

// With a library the type id is derived from the whole identity. The fallback below builds it from
// the stored numbers alone.
Tebik::DeviceSpecMini DeviceSpecObject::deviceTypeId() const
{
    const SpeakerLibrary *library = mSpecModel->speakerLibrary();
    if (library)
        return DeviceIdentity::deviceTypeIdOf(mIdentity, *library);
    // Without a library the amplifier kinds still know their one model id.
    if (mIdentity.category == DeviceIdentity::Amplifier || mIdentity.category == DeviceIdentity::Amplifier2)
        return Tebik::DeviceSpecMini(mIdentity.vendorId, Tebik::DeviceTypeId(quint32(mIdentity.deviceTypeId)),
                                     {mIdentity.modelId});
    // The other categories cannot be resolved without the library and get a default-constructed
    // type id.
    return Tebik::DeviceSpecMini();
}

// The definition is found by the text form of the type id, not by the numbers; a negative row
// means that no definition is installed for it.
DbManager *DeviceSpecObject::dspDefinition() const
{
    const DspLibrary *library = mSpecModel->dspLibrary();
    if (!library)
        return nullptr;
    const int row = library->rowOf(mIdentity.typeIdText());
    return row >= 0 ? library->definitionAt(row) : nullptr;
}

// The result is also null when the definition has no preset model, since the position is looked up
// there.
std::unique_ptr<UserPresetContext> DeviceSpecObject::userPresetContext(uchar presetPosition) const
{
    const DbManager *definition = dspDefinition();
    if (!definition || !definition->presetModel())
        return nullptr;
    auto context = std::make_unique<UserPresetContext>();
    context->setPreset(definition->presetModel()->presetAt(presetPosition, false));
    return context;
}

// The output division gets one entry per DSP, holding its channel count: DSPs with 4 and 2
// channels give {4, 2}. Without a library the division is empty and no input level is overridden,
// but a context is still returned.
std::unique_ptr<XwBin::PresetContext> DeviceSpecObject::presetContext() const
{
    auto context = std::make_unique<XwBin::PresetContext>(mIdentity.deviceTypeId);
    const SpeakerLibrary *library = mSpecModel->speakerLibrary();
    const QList<DspDefinition> dsps = library ? DeviceIdentity::dspDefinitions(mIdentity, *library)
                                              : QList<DspDefinition>();
    QList<int> division;
    for (const DspDefinition &dsp : dsps)
        division << dsp.channels.size();
    context->setOutDivision(division);
    // The context takes a single override, so the first DSP's value stands for all of them; the
    // emptiness test protects first(), which needs a non-empty list.
    if (!dsps.isEmpty())
        context->setAdcInDbuOverride(dsps.first().adcInDbu);
    return context;
}

bool DeviceSpecObject::isUsed() const
{
    // With neither a device type nor a system type the identity names no device, so it counts as
    // unused even if a device with an equally blank identity exists.
    if (mIdentity.deviceTypeId == 0 && mIdentity.systemType.isEmpty())
        return false;
    const ScenarioDbManager *manager = mSpecModel->manager();
    const DevicesModel *devices = manager ? manager->devicesModel() : nullptr;
    if (!devices)
        return false;
    // Use is decided by comparing values, not by a stored reference to this row, so a device
    // edited to another identity stops counting at once.
    for (DeviceObject *device : devices->devicesWithDsp()) {
        if (sameDeviceSpec(device->deviceIdentity(), mIdentity))
            return true;
    }
    return false;
}

// Repeated components count each time: two components of one type whose DSPs have 2 channels in
// total give 4.
int DeviceSpecObject::channelCount() const
{
    const SpeakerLibrary *library = mSpecModel->speakerLibrary();
    if (!library)
        return 0;
    int count = 0;
    for (const ComponentRef &component : mIdentity.components) {
        // component() answers a copy; it must outlive the loop over its list.
        const SpeakerComponentDescription description = library->component(component.componentType);
        for (const DspDefinition &dsp : description.dsps())
            count += dsp.channels.size();
    }
    return count;
}

// Falls back step by step: the model name from the settings, then the name known for the device
// type, then a translated "unknown". A definition without settings gives "?". Callers rely on an
// empty result meaning that there is no definition.
QString DeviceSpecObject::definitionName() const
{
    const DbManager *definition = dspDefinition();
    if (!definition)
        return QString();
    const ProjectSettings *settings = definition->projectSettings();
    if (!settings)
        return QStringLiteral("?");
    const QString model = settings->modelName();
    if (!model.isEmpty())
        return model;
    const QString known = deviceTypeNameLookup(mIdentity.deviceTypeId);
    return known.isEmpty() ? QCoreApplication::translate("Tebil::DeviceSpecObject", "unknown") : known;
}

// The two amplifier categories take their names from different places: Amplifier from the
// installed DSP definition, Amplifier2 from the built-in table. An Amplifier2 therefore needs no
// definition to be named.
QString DeviceSpecObject::shortDescription() const
{
    switch (mIdentity.category) {
    case DeviceIdentity::Amplifier: {
        const QString name = definitionName();
        return name.isEmpty() ? QCoreApplication::translate("Tebil::DeviceSpecObject", "Unknown") : name;
    }
    case DeviceIdentity::SpeakerSystem: {
        const QString name = systemDescription().name();
        return name.isEmpty() ? unknownSystemName() : name;
    }
    case DeviceIdentity::Amplifier2: {
        const Tebik::BuiltInDeviceModel *model = builtInModelFor(deviceTypeId());
        return model ? QString::fromUtf8(model->modelName) : QStringLiteral("Unknown");
    }
    default:
        return QStringLiteral("?");
    }
}

QString DeviceSpecObject::description() const
{
    switch (mIdentity.category) {
    case DeviceIdentity::Amplifier: {
        const QString name = definitionName();
        if (name.isEmpty())
            return QCoreApplication::translate("Tebil::DeviceSpecObject", "Unknown Amplifier (%1)")
                .arg(mIdentity.typeIdText());
        return QStringLiteral("%1 (%2)").arg(name, mIdentity.typeIdText());
    }
    case DeviceIdentity::SpeakerSystem: {
        const SpeakerSystemDescription system = systemDescription();
        QString text = system.name().isEmpty() ? unknownSystemName() : system.name();
        // The setup name is added only where there is a choice: a system "S" with setups "x" and
        // "y" reads "S (x)", while one with a single setup reads just "S".
        if (system.setups().size() > 1)
            text += QStringLiteral(" (%1)").arg(setup().name);
        return text;
    }
    case DeviceIdentity::Amplifier2: {
        const Tebik::BuiltInDeviceModel *model = builtInModelFor(deviceTypeId());
        return model ? QString::fromUtf8(model->description) : QStringLiteral("Unknown");
    }
    default:
        return QStringLiteral("?");
    }
}

// Component rows go first, while the spec row they refer to still exists. No transaction is opened
// here, so the two deletes succeed or fail together only inside one held by the caller.
void DeviceSpecObject::deleteFromDb()
{
    QSqlQuery components(database());
    components.prepare(QStringLiteral("DELETE FROM preset_device_spec_component\n"
                                      "WHERE device_spec_id=?;"));
    components.addBindValue(id());
    execOrThrow(components);
    QSqlQuery spec(database());
    spec.prepare(QStringLiteral("DELETE FROM %1 WHERE id=?;").arg(kSpecTable));
    spec.addBindValue(id());
    execOrThrow(spec);
}

void DeviceSpecObject::writeToDb()
{
    // A spec row is shared by every preset made for its identity; changing it
    // would change what those presets were made for.
    qCritical() << "save() on immutable DeviceSpecObject";
}

// Selecting with columnList() returns the fields in the order the constructor expects. A prefixed
// load is not supported and yields an empty record.
QSqlRecord DeviceSpecObject::loadRecord(const QString &prefix)
{
    if (!prefix.isEmpty())
        return QSqlRecord();
    return selectRecord(database(), kSpecTable, mSpecModel->columnList(), id());
}

QStringList DeviceSpecObject::dependentColumns(const QString &)
{
    return {};
}

DeviceSpecModel::DeviceSpecModel(ScenarioDbManager *manager)
    : AbstractPersistentObjectsModel(manager)
    , mManager(manager)
{
}

// The 7 is the length of columnList() and must change with it. The table is flat, so a valid
// parent has no columns.
int DeviceSpecModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 7;
}

QString DeviceSpecModel::tableName() const
{
    return kSpecTable;
}

// Append new columns at the end: the object's constructor reads the record by index.
QStringList DeviceSpecModel::columnList() const
{
    return {QStringLiteral("id"),       QStringLiteral("category"),    QStringLiteral("vendor_id"),
            QStringLiteral("device_type_id"), QStringLiteral("model_id"), QStringLiteral("system_type"),
            QStringLiteral("cluster_setup")};
}

// A match among the loaded objects returns without touching the database; only a miss pays for the
// table search.
int DeviceSpecModel::findOrCreate(QSqlQuery &, const DeviceIdentity &identity)
{
    for (DeviceSpecObject *spec : deviceSpecs()) {
        if (sameDeviceSpec(spec->identity(), identity))
            return spec->id();
    }
    // Specs inserted since the last reload are searched in the rows, so that
    // two stores before a reload still share one spec. The caller's query
    // runs on this model's connection, inside the caller's transaction.
    return findOrCreateDeviceSpecRow(database(), identity);
}

QList<DeviceSpecObject *> DeviceSpecModel::deviceSpecs() const
{
    return objectsOf<DeviceSpecObject>();
}

// Null when the object in that row is not a DeviceSpecObject.
DeviceSpecObject *DeviceSpecModel::deviceSpecAt(int row) const
{
    return qobject_cast<DeviceSpecObject *>(objectAt(row));
}

DspLibrary *DeviceSpecModel::dspLibrary() const
{
    return mManager ? mManager->dspLibrary() : nullptr;
}

SpeakerLibrary *DeviceSpecModel::speakerLibrary() const
{
    return mManager ? mManager->speakerLibrary() : nullptr;
}

// Constructing the object runs its component query, so loading costs one more query per spec row
// and a database failure can surface here.
AbstractPersistentObjectsModel::ObjectHandle DeviceSpecModel::createObjectFromRecord(const QSqlRecord &row)
{
    return makeHandle(new DeviceSpecObject(this, row));
}

} // namespace Tebil
