#pragma once

#include "tebik/preset/tree/presetcontext.h"

#include <QPointer>

namespace Tebil {

class PaddDbManager;

//! The context of presets in a power-amplifier library working database: only its device id.
class PresetContextPadd : public Tebik::PresetContext
{
    Q_OBJECT

public:
    explicit PresetContextPadd(PaddDbManager *manager);
    ~PresetContextPadd() override;

    QVariant value(const Tebik::TIAddr &address) const override;
    bool hasValue(const Tebik::TIAddr &address) const override;
    Tebik::DeviceSpecMini deviceTypeId() const override;

private:
    // Presets share the context and may outlive the manager.
    QPointer<PaddDbManager> mManager;
};

} // namespace Tebil
