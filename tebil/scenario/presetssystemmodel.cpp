/*
 * Maps the rows of table "preset" to objects and answers questions that span several of them. Id 1
 * marks the virtual-matrix preset: object creation, the listing without it and the lookup test for
 * this number separately, so they have to change together. The number of automatic EQs drives both
 * the adaptation of that preset and its consistency check. Fallback questions are answered by
 * scanning the entries of the ordinary presets on each call, so there is no reverse index to
 * maintain.
 */
#include "tebil/scenario/presetssystemmodel.h"

#include "tebil/scenario/autoeqsmodel.h"
#include "tebil/scenario/scenariodbmanager.h"

#include "tebik/preset/dpreset.h"
#include "tebik/preset/tiaddr.h"

namespace Tebil {

namespace {

const Tebik::TIAddr &deviceAddress()
{
    // Built on the first call and shared from then on, which keeps it independent of the start-up
    // order of other globals.
    static const Tebik::TIAddr address{QStringLiteral("device")};
    return address;
}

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
    // Rows have no children, hence no columns below a valid parent. The 3 is the length of
    // columnList() and must follow it.
    return parent.isValid() ? 0 : 3;
}

QString PresetsSystemModel::tableName() const
{
    return QStringLiteral("preset");
}

QStringList PresetsSystemModel::columnList() const
{
    return {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("xml")};
}

AbstractPersistentObjectsModel::ObjectHandle PresetsSystemModel::createObjectFromRecord(const QSqlRecord &row)
{
    // The class chosen here is what virtualMatrixPresetObjectOf() casts to. Were id 1 made a plain
    // PresetObject, that cast would give null and adapting the preset would silently do nothing.
    if (row.value(0).toInt() == 1)
        return makeHandle(new VirtualMatrixPresetObject(this, row));
    return makeHandle(new PresetObject(this, row));
}

QList<PresetObject *> PresetsSystemModel::presetObjects() const
{
    QList<PresetObject *> objects;
    for (int row = 0; row < rowCount(); ++row) {
        if (idAt(row) == 1)
            continue;
        // Rows whose object is missing or of another class are left out, so a position in the list
        // is not a row number.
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
    return allPresetObjects().size() - 1;
}

VirtualMatrixPresetObject *virtualMatrixPresetObjectOf(const PresetsSystemModel *model)
{
    return model ? qobject_cast<VirtualMatrixPresetObject *>(model->objectAt(model->rowOfId(1))) : nullptr;
}

void PresetsSystemModel::applyToVirtualMatrixPreset(const std::function<void(Tebik::DPreset *)> &function)
{
    VirtualMatrixPresetObject *object = virtualMatrixPresetObjectOf(this);
    // The function runs at most once and before this method returns, so a lambda may capture
    // locals of its caller.
    if (object && object->preset())
        function(object->preset());
}

int PresetsSystemModel::autoEqCount() const
{
    AutoEqsModel *autoEqs = mManager ? mManager->autoEqsModel() : nullptr;
    // Without a manager or an EQ model the count is 0, which makes adaptVirtualMatrixPreset() ask
    // for zero outputs.
    return autoEqs ? autoEqs->rowCount() : 0;
}

void PresetsSystemModel::adaptVirtualMatrixPreset()
{
    const int outputs = autoEqCount();
    applyToVirtualMatrixPreset([outputs](Tebik::DPreset *preset) {
        // Each node is tested before its child count is set, so a tree lacking one of them still
        // gets the other change. With three automatic EQs the result is no "eq" below the first
        // input and three "output" children below the device.
        if (preset->contains(firstInputAddress()))
            preset->setChildCount(firstInputAddress(), QStringLiteral("eq"), 0);
        if (preset->contains(deviceAddress()))
            preset->setChildCount(deviceAddress(), QStringLiteral("output"), outputs);
    });
}

bool PresetsSystemModel::virtualMatrixConsistent() const
{
    VirtualMatrixPresetObject *object = virtualMatrixPresetObjectOf(this);
    if (!object || !object->preset())
        return false;
    // A missing preset has already failed above, whatever the version. A file of version 4 passes
    // here without a look at the tree; from version 5 on the counts decide.
    if (scenarioFileVersion() < 5)
        return true;
    const Tebik::DPreset *preset = object->preset();
    if (preset->contains(firstInputAddress()) && preset->childCount(firstInputAddress(), QStringLiteral("eq")) > 0)
        return false;
    // A tree without the device node counts as having no outputs, and so passes only when there
    // are no automatic EQs.
    const int outputs = preset->contains(deviceAddress())
        ? preset->childCount(deviceAddress(), QStringLiteral("output"))
        : 0;
    return outputs == autoEqCount();
}

bool PresetsSystemModel::allPresetsValid() const
{
    // The virtual-matrix preset is not asked, and a scenario without other presets counts as
    // valid.
    for (PresetObject *object : presetObjects()) {
        if (!object->isValid())
            return false;
    }
    return true;
}

QList<PresetFallbackUse> PresetsSystemModel::fallbackUsers(int id) const
{
    QList<PresetFallbackUse> users;
    for (PresetObject *object : presetObjects()) {
        for (const PresetFallback &fallback : object->fallbacks()) {
            // The entry points to another preset object that may be gone, so isAlive() has to come
            // before id(). A preset that uses id 7 for two failure modes is listed twice.
            if (AbstractPersistentObject::isAlive(fallback.preset) && fallback.preset->id() == id)
                users << PresetFallbackUse(object, fallback.failureModeId);
        }
    }
    return users;
}

bool PresetsSystemModel::isFallback(int id) const
{
    for (PresetObject *object : presetObjects()) {
        for (const PresetFallback &fallback : object->fallbacks()) {
            // Same test as in fallbackUsers(), but the first hit ends the search and no list is
            // built.
            if (AbstractPersistentObject::isAlive(fallback.preset) && fallback.preset->id() == id)
                return true;
        }
    }
    return false;
}

} // namespace Tebil
