#pragma once

#include "tebik/preset/tree/presetcontext.h"

#include <QPointer>
#include <QStringList>

namespace Tebil {

class DbManager;

//! The context of presets held in a developer project database.
class PresetContextDbMan : public Tebik::PresetContext
{
    Q_OBJECT

public:
    explicit PresetContextDbMan(DbManager *manager);
    ~PresetContextDbMan() override;

    QVariant value(const Tebik::TIAddr &address) const override;
    bool hasValue(const Tebik::TIAddr &address) const override;
    Tebik::DeviceSpecMini deviceTypeId() const override;

    //! Follows the manager's settings row and measurement list; called once they exist.
    void connectSources();
    //! Announces the values that follow the device configuration.
    void announceDeviceValues();
    void onSettingsChanged(const QString &column);
    void onMicDistanceChanged(int rowId, double value);

private:
    QStringList allowedBrandIds() const;

    // Presets share the context and may outlive the manager.
    QPointer<DbManager> mManager;
};

} // namespace Tebil
