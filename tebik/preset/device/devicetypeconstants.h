#pragma once

#include "tebik/preset/device/devicetypeid.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace Tebik {

// Device type ids that several layers compare against. Built before main and
// never changed; the lists below copy these values, so they are defined first.
extern const DeviceSpecMini typeIdV4T176M1;
extern const DeviceSpecMini typeIdV49T176M1;
extern const DeviceSpecMini typeIdV1T177M1;
extern const DeviceSpecMini typeIdV1T177M2;
extern const DeviceSpecMini typeIdV1T176M1;

//! A device model the program knows without being told.
struct BuiltInDeviceModel
{
    DeviceSpecMini typeId;
    //! Text of the main window's action for the model (translated there).
    const char *actionText;
    //! Name proposed for a new device of the model.
    const char *proposedName;
    //! Model name that names its device specification.
    const char *modelName;
    const char *description;
};
extern const std::vector<BuiltInDeviceModel> builtInDeviceModels;

//! The device of the speaker line with its own controller window: vendor 4, type 176, no model ids.
extern const DeviceSpecMini lineControllerTypeId;
//! The models of that line; the virtual device manager builds devices of the first.
extern const std::vector<BuiltInDeviceModel> lineControllerModels;

//! A device type the demo-device controller creates demo devices of.
struct DemoDeviceType
{
    DeviceSpecMini typeId;
    const char *name;
    bool flag;
};
extern const std::vector<DemoDeviceType> demoDeviceTypes;

//! Model number of each beam-steering array type id.
extern const QHash<DeviceSpecMini, int> bsaModelIndex;

//! Display names of the input-selection codes of amplifier presets (0 to 39).
extern const QHash<int, QString> inputSelectionNames;

//! The "User Choice" input codes.
extern const std::vector<int> userChoiceInputCodes;
//! Vendors whose devices carry the generic model id 0xFFFF.
extern const std::vector<quint8> genericModelVendorIds;
//! Device types shown without vendor (vendor id 255).
extern const std::vector<int> vendorNeutralDeviceTypes;
//! Order of the device types in the Designer's selector; 0 stands for a separator.
extern const QList<int> designerDeviceTypeOrder;
//! Name of the global preset library inside the speaker library.
extern const QString genericPresetLibName;

} // namespace Tebik
