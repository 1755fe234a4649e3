#pragma once

#include "tebil/devpresets/userpresetmimedata.h"

#include <QList>
#include <QPointer>

namespace Tebil {

class PresetObject;

/*!
 * Scenario presets dragged or copied inside the application. It carries no
 * MIME format: receivers find it by its class.
 *
 * The clipboard may keep the payload after its presets were deleted or their
 * scenario closed, so the presets are held weakly and only those still alive
 * are answered.
 */
class LocalUserPresetMimeData : public UserPresetMimeData
{
    Q_OBJECT

public:
    //! Null entries are left out.
    explicit LocalUserPresetMimeData(const QList<PresetObject *> &presets);
    ~LocalUserPresetMimeData() override;

    //! The presets still alive, in the order given.
    QList<PresetObject *> presetObjects() const;

    bool isLocal() const override;
    //! The type id of the first preset's device spec; the empty id without a preset or spec.
    Tebik::DeviceSpecMini deviceTypeId() const override;
    //! "Local(" the presets' names joined by ", " ")".
    QString sourceDescription() const override;
    QList<const Tebik::DPreset *> localPresets() const override;
    Tebik::PresetListSyncer *presetListSyncer() const override;
    QList<Tebik::PresetInfoList::Index> presetIndices() const override;

private:
    QList<QPointer<PresetObject>> mPresets;
};

} // namespace Tebil
