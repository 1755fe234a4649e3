#pragma once

#include "tebil/scenario/deviceobject.h"

namespace Tebil {

//! The virtual matrix, device row 1 of every scenario: it feeds every in-port through "vm.direct".
class VirtualMatrixObject : public DeviceObject
{
    Q_OBJECT

public:
    using DeviceObject::DeviceObject;

    bool isReadOnly() const override { return true; }
    QStringList outPortIds() override;
};

} // namespace Tebil
