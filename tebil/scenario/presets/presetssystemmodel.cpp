/*
 * Holds the scenario's presets as objects and answers questions that need more than one of them,
 * such as who falls back to whom. The row with id 1 is the virtual matrix preset, which many
 * queries leave out and whose outputs have to follow the number of auto EQs. New presets pass
 * through addPresetRow(), which finds or creates the device spec, inserts the row and then reloads
 * the device specs. addOrReusePreset() and createFallbackPreset() build on it, the one avoiding
 * duplicates, the other making one on purpose.
 */
#include "tebil/scenario/presets/presetssystemmodel.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/devicespecrows.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include "tebil/db/rowfunctions.h"

#include "tebik/config/presetcipher.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/db/dberrors.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace Tebil {

namespace {

const Tebik::TIAddr &deviceAddress()
{
    static const Tebik::TIAddr address{QStringLiteral("device")};
    return address;
}

const Tebik::TIAddr &deviceNameAddress()
{
    static const Tebik::TIAddr address{QStringLiteral("device"), QStringLiteral("name")};
    return address;
}

//! Room for a blank and a one-digit number within the 22 characters of a preset name.
constexpr int numberedNameBase = 20;

const Tebik::TIAddr &firstInputAddress()
{
    static const Tebik::TIAddr address{QStringLiteral("device"), QStringLiteral("input"), 0};
    return address;
}

} // namespace

PresetsSystemModel::PresetsSystemModel(const Tebik::DeviceConfigRepo *configRepo, ScenarioDbManager *manager)
    : AbstractPersistentObjectsModel(manager)
    , mConfigRepo(configRepo)
    , mManager(manager)
{
}

int PresetsSystemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QString PresetsSystemModel::tableName() const
{
    return QStringLiteral("preset");
}

QStringList PresetsSystemModel::columnList() const
{
    // The device spec id is not part of the list, since older files lack the column;
    // PresetObject::deviceSpecId() fetches it when needed.
    return {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("xml")};
}

AbstractPersistentObjectsModel::ObjectHandle PresetsSystemModel::createObjectFromRecord(const QSqlRecord &row)
{
    if (row.value(0).toInt() == 1)
        return makeHandle(new VirtualMatrixPresetObject(this, row));
    return makeHandle(new PresetObject(this, row));
}

QList<PresetObject *> PresetsSystemModel::presetObjects() const
{
    QList<PresetObject *> objects;
    for (int row = 0; row < rowCount(); ++row) {
        // The virtual matrix preset is no preset of a device, so it is skipped here.
        // allPresetObjects() includes it.
        if (idAt(row) == 1)
            continue;
        if (auto *object = qobject_cast<PresetObject *>(objectAt(row)))
            objects << object;
    }
    return objects;
}

QList<PresetObject *> PresetsSystemModel::allPresetObjects() const
{
    QList<PresetObject *> objects;
    for (int row = 0; row < rowCount(); ++row) {
        if (auto *object = qobject_cast<PresetObject *>(objectAt(row)))
            objects << object;
    }
    return objects;
}

PresetObject *PresetsSystemModel::presetObjectAt(int row) const
{
    return qobject_cast<PresetObject *>(objectAt(row));
}

int PresetsSystemModel::presetCount() const
{
    // Takes off the virtual matrix preset and so relies on its row being there: five objects give
    // a count of 4.
    return allPresetObjects().size() - 1;
}

VirtualMatrixPresetObject *virtualMatrixPresetObjectOf(const PresetsSystemModel *model)
{
    return model ? qobject_cast<VirtualMatrixPresetObject *>(model->objectAt(model->rowOfId(1))) : nullptr;
}

Tebik::DPreset *virtualMatrixPresetOf(const PresetsSystemModel *model)
{
    VirtualMatrixPresetObject *object = virtualMatrixPresetObjectOf(model);
    return object ? object->preset() : nullptr;
}

void PresetsSystemModel::withVirtualMatrixPreset(const std::function<void(Tebik::DPreset *)> &function)
{
    // An empty function is rejected even when there is no virtual matrix preset, so the mistake
    // does not depend on the state of the scenario.
    if (!function)
        throw std::bad_function_call();
    if (Tebik::DPreset *preset = virtualMatrixPresetOf(this))
        function(preset);
}

int PresetsSystemModel::autoEqCount() const
{
    AutoEqsModel *autoEqs = mManager ? mManager->autoEqsModel() : nullptr;
    return autoEqs ? autoEqs->rowCount() : 0;
}

// Brings the tree to the state that isVirtualMatrixPresetConsistent() checks: no "eq" under the
// first input and one "output" per auto EQ, so three auto EQs give three outputs. The edits go
// through the live tree, whose signals schedule the write.
void PresetsSystemModel::syncVirtualMatrixPreset()
{
    const int outputs = autoEqCount();
    withVirtualMatrixPreset([outputs](Tebik::DPreset *preset) {
        if (preset->contains(firstInputAddress()))
            preset->setChildCount(firstInputAddress(), QStringLiteral("eq"), 0);
        if (preset->contains(deviceAddress()))
            preset->setChildCount(deviceAddress(), QStringLiteral("output"), outputs);
    });
}

bool PresetsSystemModel::isVirtualMatrixPresetConsistent() const
{
    VirtualMatrixPresetObject *object = virtualMatrixPresetObjectOf(this);
    if (!object || !object->preset())
        return false;
    // Files below version 5 are accepted whatever the counts are, but the preset itself has to
    // exist in them too.
    if (scenarioFileVersion() < 5)
        return true;
    const Tebik::DPreset *preset = object->preset();
    if (preset->contains(firstInputAddress()) && preset->childCount(firstInputAddress(), QStringLiteral("eq")) > 0)
        return false;
    // A tree without /device counts as having no outputs and thus agrees only with a scenario
    // without auto EQs.
    const int outputs = preset->contains(deviceAddress())
        ? preset->childCount(deviceAddress(), QStringLiteral("output"))
        : 0;
    return outputs == autoEqCount();
}

bool PresetsSystemModel::allPresetsValid() const
{
    for (PresetObject *object : presetObjects()) {
        if (!object->isValid())
            return false;
    }
    return true;
}

QList<PresetFallbackUse> PresetsSystemModel::fallbackUsersOf(int id) const
{
    QList<PresetFallbackUse> users;
    for (PresetObject *object : presetObjects()) {
        for (const PresetFallback &fallback : object->fallbacks()) {
            // A fallback entry can have a null preset when its stored id matches no object, so it
            // is checked before its id is read.
            if (AbstractPersistentObject::isAlive(fallback.preset) && fallback.preset->id() == id)
                users << PresetFallbackUse(object, fallback.failureModeId);
        }
    }
    return users;
}

bool PresetsSystemModel::isUsedAsFallback(int id) const
{
    // The same search as in fallbackUsersOf(), but it ends at the first hit instead of collecting
    // them all.
    for (PresetObject *object : presetObjects()) {
        for (const PresetFallback &fallback : object->fallbacks()) {
            if (AbstractPersistentObject::isAlive(fallback.preset) && fallback.preset->id() == id)
                return true;
        }
    }
    return false;
}

PresetObject *PresetsSystemModel::findPreset(const QString &name, const DeviceIdentity &identity) const
{
    // Name and device spec must both match, so presets of different devices may share a name. Of
    // several matches the first in row order is returned.
    for (PresetObject *object : allPresetObjects()) {
        const DeviceSpecObject *spec = object->deviceSpecObject();
        if (spec && object->name() == name && sameDeviceSpec(spec->identity(), identity))
            return object;
    }
    return nullptr;
}

bool PresetsSystemModel::hasFallbackPresetFor(const DeviceIdentity &identity) const
{
    for (PresetObject *object : presetObjects()) {
        if (!object->hasFallbacks())
            continue;
        const DeviceSpecObject *spec = object->deviceSpecObject();
        if (spec && sameDeviceSpec(spec->identity(), identity))
            return true;
    }
    return false;
}

int PresetsSystemModel::insertPresetRow(QSqlQuery &query, const Tebik::DPreset &preset,
                                        const DeviceIdentity &identity)
{
    DeviceSpecModel *specs = mManager ? mManager->deviceSpecModel() : nullptr;
    // The spec comes first because the preset row needs its id. It uses the same query object, so
    // its work has to be finished before the INSERT is prepared.
    const int specId = specs ? specs->findOrCreate(query, identity) : findOrCreateDeviceSpecRow(database(), identity);
    query.prepare(QStringLiteral("\n\t\t\tINSERT INTO preset(name, xml, device_spec_id)\n\t\t\tVALUES (?, ?, ?);\n\t"));
    // The name column is filled from the tree, so column and xml start out with the same name.
    query.addBindValue(preset.value(deviceNameAddress()).toString());
    query.addBindValue(Tebik::PresetCipher::encrypt(Tebik::presetToXml(preset)));
    query.addBindValue(specId);
    if (!query.exec())
        throw Tebik::DbTransactionFailed(query.lastQuery() + QStringLiteral(" -> ") + query.lastError().driverText());
    return query.lastInsertId().toInt();
}

int PresetsSystemModel::addPresetRow(const Tebik::DPreset &preset, const DeviceIdentity &identity)
{
    return addObject([this, &preset, &identity](QSqlQuery &query) { return insertPresetRow(query, preset, identity); },
                     {}, [this](int) {
                         // The insert may have added a device spec.
                         if (DeviceSpecModel *specs = mManager ? mManager->deviceSpecModel() : nullptr) {
                             try {
                                 specs->reload();
                             } catch (const Tebik::Exception &e) {
                                 // A failed reload is only logged and does not turn the insertion
                                 // into a failure.
                                 qCritical() << "Reloading the device specs failed:" << e.what();
                             }
                         }
                     });
}

int PresetsSystemModel::insertPreset(Tebik::DPreset *preset, const DeviceIdentity &identity)
{
    return preset ? addPresetRow(*preset, identity) : -1;
}

int PresetsSystemModel::storeDevicePresetAs(DeviceObject *device, const QString &name)
{
    Tebik::DPreset *preset = device ? device->dspPreset() : nullptr;
    if (!preset)
        return -1;
    // This renames the device's current preset itself, not a copy, so the device shows the new
    // name as well.
    Tebik::setPresetValueIfPresent(*preset, deviceNameAddress(), name);
    return addPresetRow(*preset, device->deviceIdentity());
}

int PresetsSystemModel::addOrReusePreset(Tebik::DPreset *preset, const DeviceIdentity &identity)
{
    if (!preset)
        return -1;
    static const Tebik::TIBAList deviceTree = Tebik::TIBAList::fromString(QStringLiteral("/device"));
    const QString first = preset->value(deviceNameAddress()).toString();
    // The numbers are always added to the original name, not to the last candidate. "Main" is
    // followed by "Main 1" and "Main 2", not by "Main 1 1".
    QString base = first.left(numberedNameBase);
    QString name = first;
    QStringList tried;
    for (;;) {
        PresetObject *found = findPreset(name, identity);
        if (!found)
            return insertPreset(preset, identity);
        // The preset already carries the name being tried, so a stored copy under a numbered name
        // can be recognised. If "Main" differs but "Main 1" is equal, the id of "Main 1" is
        // returned and nothing is inserted.
        if (Tebik::presetsEqualUnder(*found->preset(), *preset, deviceTree))
            return found->id();
        tried << name;
        QString candidate;
        for (int n = 1;; ++n) {
            // The number is padded to two characters, so 1 becomes a blank and a digit while 10
            // follows the name directly. With a base of 20 characters this makes 22; 100 takes
            // three characters and shortens the base to 19.
            const QString number = QStringLiteral("%1").arg(n, 2);
            // Numbers beyond 99 take a third character; the base gives it room.
            const QString stem = base.left(22 - number.size());
            candidate = stem + number;
            // Only names tried in this call are skipped here. Whether the candidate is taken in
            // the scenario is found out by findPreset() in the next round.
            if (!tried.contains(candidate))
                break;
        }
        name = candidate;
        // Changes the caller's preset, which keeps the last name tried.
        Tebik::setPresetValueIfPresent(*preset, deviceNameAddress(), name);
    }
}

PresetObject *PresetsSystemModel::createFallbackPreset(PresetObject *primary, const QString &failureModeId)
{
    const DeviceSpecObject *spec = primary ? primary->deviceSpecObject() : nullptr;
    if (!spec) {
        qCritical() << "createFallbackPreset called for a preset without device spec";
        return nullptr;
    }
    if (!spec->setup().failureModeIds().contains(failureModeId)) {
        qCritical().noquote() << "createFallbackPreset called for non-existing failure mode"
                              << QStringLiteral("DsdId(%1)").arg(failureModeId);
        return nullptr;
    }
    for (const PresetFallback &fallback : primary->fallbacks()) {
        // An entry whose preset is gone does not count, so a new fallback can be created for that
        // failure mode.
        if (AbstractPersistentObject::isAlive(fallback.preset) && fallback.failureModeId == failureModeId) {
            qDebug() << "Fallback preset already exists for" << failureModeId << "- returning existing preset";
            return fallback.preset;
        }
    }
    // Held as a copy, so it does not depend on the spec object while addPresetRow() reloads the
    // device specs.
    const DeviceIdentity identity = spec->identity();
    const std::unique_ptr<Tebik::DPreset> clone = primary->preset()->clone();
    // The clone equals the primary at first, so addOrReusePreset() would hand back an existing
    // equal preset, possibly the primary itself. The plain insert gives the fallback a row of its
    // own that can be edited separately.
    const int id = addPresetRow(*clone, identity);
    if (id < 0)
        return nullptr;
    PresetObject *fallback = presetObjectAt(rowOfId(id));
    // The link is stored with the primary preset; the new one holds no trace of being a fallback.
    if (fallback)
        primary->addFallback(fallback, failureModeId);
    return fallback;
}

} // namespace Tebil
