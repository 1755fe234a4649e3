#pragma once

#include "tebil/devpresets/lists/userpresetmimedata.h"

#include <QList>
#include <QPointer>

namespace Tebil {

class PresetObject;

/*!
 * Presets of the scenario's local library, dragged or copied inside the
 * running application. The payload is the object itself: it sets no format
 * and no data, receivers find it by qobject_cast.
 *
 * The clipboard may keep the payload after a preset was deleted, so the
 * presets are held weakly and a deleted one no longer takes part.
 */
class LocalUserPresetMimeData : public UserPresetMimeData
{
    Q_OBJECT

public:
    explicit LocalUserPresetMimeData(const QList<PresetObject *> &presets);
    ~LocalUserPresetMimeData() override;

    bool isLocal() const override;
    //! The type id of the first preset's device spec; the null id without one.
    Tebik::DeviceSpecMini deviceTypeId() const override;
    //! "Local(A, B)" for the presets named A and B.
    QString sourceDescription() const override;
    QList<const Tebik::DPreset *> localPresets() const override;
    Tebik::PresetListSyncer *presetListSyncer() const override;
    QList<Tebik::PresetInfoList::Index> presetIndices() const override;

    //! The presets that still exist, in the given order.
    QList<PresetObject *> presetObjects() const;

private:
    QList<QPointer<PresetObject>> mPresets;
};

} // namespace Tebil
