#pragma once

#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/scenario/presets/presetobject.h"

#include <QList>

#include <functional>

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
} // namespace Tebik

namespace Tebil {

class DeviceObject;
class ScenarioDbManager;

/*!
 * The presets of a scenario: one preset object per row of table "preset",
 * the virtual-matrix preset (row 1) among them. Answers what the scenario
 * asks of its presets as a whole: fallbacks, validity and the consistency of
 * the virtual-matrix preset with the automatic EQs.
 */
class PresetsSystemModel : public AbstractPersistentObjectsModel
{
    Q_OBJECT

public:
    //! The manager is the parent; presets are read with the repository.
    PresetsSystemModel(const Tebik::DeviceConfigRepo *configRepo, ScenarioDbManager *manager);

    const Tebik::DeviceConfigRepo *configRepo() const { return mConfigRepo; }
    ScenarioDbManager *manager() const { return mManager; }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QString tableName() const override;
    QStringList columnList() const override;

    //! The preset objects in row order, without the virtual-matrix preset.
    QList<PresetObject *> presetObjects() const;
    //! The preset objects in row order, the virtual-matrix preset included.
    QList<PresetObject *> allPresetObjects() const;
    PresetObject *presetObjectAt(int row) const;
    //! The presets besides the virtual-matrix preset.
    int presetCount() const;

    //! The first preset (the virtual-matrix preset included) of that name whose device spec equals identity.
    PresetObject *findPreset(const QString &name, const DeviceIdentity &identity) const;
    //! Whether a preset with fallbacks has a device spec equal to identity.
    bool hasFallbackPresetFor(const DeviceIdentity &identity) const;
    //! Whether some preset falls back to the preset of id.
    bool isUsedAsFallback(int id) const;
    //! The presets that fall back to the preset of id, once per entry, with the failure mode.
    QList<PresetFallbackUse> fallbackUsersOf(int id) const;
    bool allPresetsValid() const;

    /*!
     * Stores the device's current preset, renamed to name (the device's own
     * tree keeps the name), as a new preset of the device's spec. The new id,
     * -1 when storing failed.
     */
    int storeDevicePresetAs(DeviceObject *device, const QString &name);
    /*!
     * The id of a preset of the same name and spec that equals preset below
     * /device; otherwise stores preset under the first free numbered name
     * ("Bass 2"), which is written into preset. -1 when storing failed.
     */
    int addOrReusePreset(Tebik::DPreset *preset, const DeviceIdentity &identity);
    //! Stores preset as a new row of the identity's spec; the new id, -1 when storing failed.
    int insertPreset(Tebik::DPreset *preset, const DeviceIdentity &identity);
    /*!
     * The fallback of primary for the failure mode, a copy of primary made
     * when there is none yet; null when the failure mode is not one of the
     * primary's setup or storing failed.
     */
    PresetObject *createFallbackPreset(PresetObject *primary, const QString &failureModeId);

    //! Runs function on the virtual-matrix preset; nothing without one. An empty function throws std::bad_function_call.
    void withVirtualMatrixPreset(const std::function<void(Tebik::DPreset *)> &function);
    //! Removes the virtual-matrix input's EQs and gives it one output per automatic EQ.
    void syncVirtualMatrixPreset();
    bool isVirtualMatrixPresetConsistent() const;

    // The names the scenario's other parts know these operations by.
    void applyToVirtualMatrixPreset(const std::function<void(Tebik::DPreset *)> &function)
    {
        withVirtualMatrixPreset(function);
    }
    void adaptVirtualMatrixPreset() { syncVirtualMatrixPreset(); }
    bool virtualMatrixConsistent() const { return isVirtualMatrixPresetConsistent(); }
    QList<PresetFallbackUse> fallbackUsers(int id) const { return fallbackUsersOf(id); }
    bool isFallback(int id) const { return isUsedAsFallback(id); }

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;

private:
    int autoEqCount() const;
    //! Inserts the preset row inside addObject's transaction; throws Tebik::DbTransactionFailed.
    int insertPresetRow(QSqlQuery &query, const Tebik::DPreset &preset, const DeviceIdentity &identity);
    int addPresetRow(const Tebik::DPreset &preset, const DeviceIdentity &identity);

    const Tebik::DeviceConfigRepo *const mConfigRepo;
    ScenarioDbManager *const mManager;
};

//! The object of row id 1 as the virtual-matrix preset; null when there is none.
VirtualMatrixPresetObject *virtualMatrixPresetObjectOf(const PresetsSystemModel *model);
//! The preset of the virtual-matrix preset object; null when there is none.
Tebik::DPreset *virtualMatrixPresetOf(const PresetsSystemModel *model);

} // namespace Tebil
