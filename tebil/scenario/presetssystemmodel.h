#pragma once

#include "tebil/db/abstractpersistentobjectsmodel.h"
#include "tebil/scenario/presetobject.h"

#include <QList>

#include <functional>

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
} // namespace Tebik

namespace Tebil {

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

    //! Runs function on the virtual-matrix preset; nothing without one.
    void applyToVirtualMatrixPreset(const std::function<void(Tebik::DPreset *)> &function);
    //! Removes the virtual-matrix input's EQs and gives it one output per automatic EQ.
    void adaptVirtualMatrixPreset();
    bool virtualMatrixConsistent() const;
    bool allPresetsValid() const;
    //! The presets that fall back to the preset of id, once per entry, with the failure mode.
    QList<PresetFallbackUse> fallbackUsers(int id) const;
    bool isFallback(int id) const;

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;

private:
    int autoEqCount() const;

    const Tebik::DeviceConfigRepo *const mConfigRepo;
    ScenarioDbManager *const mManager;
};

//! The object of row id 1 as the virtual-matrix preset; null when there is none.
VirtualMatrixPresetObject *virtualMatrixPresetObjectOf(const PresetsSystemModel *model);

} // namespace Tebil
