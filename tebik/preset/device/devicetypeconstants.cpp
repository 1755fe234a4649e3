/*
 * Defines the constant device type ids, model lists and code tables that the header declares. The
 * lists hold copies of the ids, not references, and nothing here changes after static
 * initialisation. The extern declarations in the header give these const objects external linkage;
 * without that include they would be private to this file.
 */
#include "tebik/preset/device/devicetypeconstants.h"

namespace Tebik {

// Definition order matters: the lists further down copy these ids during
// static initialisation of this file.
const DeviceSpecMini typeIdV4T176M1(4, DeviceTypeId(176), {1});
const DeviceSpecMini typeIdV49T176M1(49, DeviceTypeId(176), {1});
const DeviceSpecMini typeIdV1T177M1(1, DeviceTypeId(177), {1});
const DeviceSpecMini typeIdV1T177M2(1, DeviceTypeId(177), {2});
const DeviceSpecMini typeIdV1T176M1(1, DeviceTypeId(176), {1});

// The entries are aggregates, so the texts go by position: action text, proposed name, model name,
// description.
const std::vector<BuiltInDeviceModel> builtInDeviceModels{
    {typeIdV4T176M1, "... XW315K", "My XW315K", "XW315K", "XW315K"},
};

// Not equal to typeIdV4T176M1 although vendor and type are the same, because operator== also
// compares the model lists.
const DeviceSpecMini lineControllerTypeId(4, DeviceTypeId(176), {});

const std::vector<BuiltInDeviceModel> lineControllerModels{
    {lineControllerTypeId, "... XW315K", "My XW315K", "XW315K", "XW315K"},
};

const std::vector<DemoDeviceType> demoDeviceTypes{
    {typeIdV4T176M1, "DEMO Amp", false},
};

// The keys differ in the model id alone. toString() cannot tell them apart: it gives
// 0x1d:0111:0000 for all three, as their type 273 is above 255.
const QHash<DeviceSpecMini, int> bsaModelIndex{
    {DeviceSpecMini(29, DeviceTypeId(273), {1}), 1},
    {DeviceSpecMini(29, DeviceTypeId(273), {2}), 2},
    {DeviceSpecMini(29, DeviceTypeId(273), {3}), 3},
};

// Related names are not always adjacent: User Choice 1 and 2 are codes 0 and 1, but User Choice 3
// and 4 are 17 and 18.
const QHash<int, QString> inputSelectionNames{
    {0, QStringLiteral("User Choice 1")},
    {1, QStringLiteral("User Choice 2")},
    {2, QStringLiteral("User Choice 1+2")},
    {3, QStringLiteral("Analog 1")},
    {4, QStringLiteral("Analog 2")},
    {5, QStringLiteral("Analog 1+2")},
    {6, QStringLiteral("Analog DRC")},
    {7, QStringLiteral("AES 1")},
    {8, QStringLiteral("AES 2")},
    {9, QStringLiteral("AES 1+2")},
    {10, QStringLiteral("Dante 1")},
    {11, QStringLiteral("Dante 2")},
    {12, QStringLiteral("Dante 3")},
    {13, QStringLiteral("Dante 4")},
    {14, QStringLiteral("Dante 1+2")},
    {15, QStringLiteral("Dante 3+4")},
    {16, QStringLiteral("Off")},
    {17, QStringLiteral("User Choice 3")},
    {18, QStringLiteral("User Choice 4")},
    {19, QStringLiteral("User Choice 3+4")},
    {20, QStringLiteral("Analog 3")},
    {21, QStringLiteral("Analog 4")},
    {22, QStringLiteral("Analog 3+4")},
    {23, QStringLiteral("AES 3")},
    {24, QStringLiteral("AES 4")},
    {25, QStringLiteral("AES 3+4")},
    {26, QStringLiteral("TOS 1")},
    {27, QStringLiteral("TOS 2")},
    {28, QStringLiteral("TOS 1+2")},
    {29, QStringLiteral("HDMI 1")},
    {30, QStringLiteral("HDMI 2")},
    {31, QStringLiteral("HDMI 1+2")},
    {32, QStringLiteral("Dante 5")},
    {33, QStringLiteral("Dante 6")},
    {34, QStringLiteral("Dante 7")},
    {35, QStringLiteral("Dante 8")},
    {36, QStringLiteral("Dante 5+6")},
    {37, QStringLiteral("Dante 7+8")},
    {38, QStringLiteral("Dante \u03a3" "1..4")},
    {39, QStringLiteral("Dante \u03a3" "5..8")},
};

// Has to stay in step with the "User Choice" names in inputSelectionNames.
const std::vector<int> userChoiceInputCodes{0, 1, 2, 17, 18, 19};
const std::vector<quint8> genericModelVendorIds{255, 1};
const std::vector<int> vendorNeutralDeviceTypes{134, 64};
// 0 occurs five times, so searching for it finds only the first separator.
const QList<int> designerDeviceTypeOrder{140, 146, 141, 147, 142, 148, 143, 149, 128, 150, 144, 151, 145,
                                         152, 155, 129, 156, 157, 130, 131, 132, 133, 0,   138, 139, 153,
                                         136, 0,   154, 176, 0,   135, 0,   134, 0,   64,  65};
const QString genericPresetLibName = QStringLiteral("generic.preset_lib");

} // namespace Tebik
