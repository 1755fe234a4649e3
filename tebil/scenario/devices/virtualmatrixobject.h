#pragma once

#include "tebil/scenario/devices/deviceobject.h"

namespace Tebil {

class VirtualMatrixPresetObject;

/*!
 * The virtual matrix, device row 1 of every scenario: it feeds every in-port
 * through "vm.direct", and its preset is preset row 1. It warns when the
 * loudspeaker systems of one automatic EQ are fed by both analog and digital
 * sources.
 */
class VirtualMatrixObject : public DeviceObject
{
    Q_OBJECT

public:
    //! Forwards the changes of the virtual-matrix preset that exists now, but for edits of its preset tree.
    VirtualMatrixObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record);

    bool isReadOnly() const override { return true; }
    bool isVirtual() const override { return true; }
    QIcon icon(int variant) const override;
    QList<DeviceDiagnostic> diagnostics() override;
    QStringList outPortIds() override;
    //! The preset of the virtual-matrix preset object; null without one.
    Tebik::DPreset *dspPreset() override;

    //! Null when the presets model holds no virtual-matrix preset.
    VirtualMatrixPresetObject *presetObject() const;

Q_SIGNALS:
    void somethingChangedOnPreset(const QString &column);
};

//! The name of the automatic EQ at that row of the object's scenario; empty outside the model.
QString autoEqNameAt(const AbstractPersistentObject *object, int row);

} // namespace Tebil
