#pragma once
// A small preset description built in code for the preset tests:
//
// configuration > device[1..2] > input[2..8]  > {gain, mute}
//                              > output[2..4] > {gain, name, input-ref, eq[0..3] > {eqtype, gain}}
//                              > {name, mode, count, coeffs[0..1]}

#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <memory>

namespace ZuvTest {

inline void fillTestPresetDescription(Tebik::PresetDescription &pd)
{
    using Tebik::TreeItemDescription;
    pd.setName(QStringLiteral("test"));
    pd.setRootTag(QStringLiteral("configuration"));
    pd.addItemDescription(QStringLiteral("Configuration"), QStringLiteral("configuration"), QMetaType::Void);
    pd.addItemDescription(QStringLiteral("Device"), QStringLiteral("device"), QMetaType::Void);
    pd.addItemDescription(QStringLiteral("Input"), QStringLiteral("input"), QMetaType::Void);
    pd.addItemDescription(QStringLiteral("Output"), QStringLiteral("output"), QMetaType::Void);
    pd.addItemDescription(QStringLiteral("EQ"), QStringLiteral("eq"), QMetaType::Void);

    TreeItemDescription *gain = pd.addItemDescription(QStringLiteral("Gain"), QStringLiteral("gain"), QMetaType::Double);
    gain->setTransformFactor(10);
    gain->minimum = -100;
    gain->maximum = 20;
    gain->setUnit(QStringLiteral("dB"));
    pd.addItemDescription(QStringLiteral("Mute"), QStringLiteral("mute"), QMetaType::Bool);
    TreeItemDescription *name = pd.addItemDescription(QStringLiteral("Name"), QStringLiteral("name"), QMetaType::QString);
    name->maximum = 31;
    TreeItemDescription *inputRef =
        pd.addItemDescription(QStringLiteral("Input reference"), QStringLiteral("input-ref"), QMetaType::Int);
    inputRef->minimum = 0;
    inputRef->maximum = 255;
    TreeItemDescription *eqtype = pd.addItemDescription(QStringLiteral("EQ type"), QStringLiteral("eqtype"), QMetaType::Int);
    eqtype->minimum = 0;
    eqtype->maximum = 10;
    eqtype->setDefaultValue(4);
    TreeItemDescription *mode = pd.addItemDescription(QStringLiteral("Mode"), QStringLiteral("mode"), TreeItemDescription::EnumType);
    mode->setValueList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    TreeItemDescription *count = pd.addItemDescription(QStringLiteral("Count"), QStringLiteral("count"), QMetaType::Int);
    count->minimum = 0;
    count->maximum = 10;
    pd.addItemDescription(QStringLiteral("Coefficients"), QStringLiteral("coeffs"), Tebik::floatVectorTypeId());

    pd.connectChild(QStringLiteral("configuration"), QStringLiteral("device"), 1, 2);
    pd.connectChild(QStringLiteral("device"), QStringLiteral("input"), 2, 8);
    pd.connectChild(QStringLiteral("device"), QStringLiteral("output"), 2, 4);
    pd.connectChild(QStringLiteral("device"), QStringLiteral("name"), 1, 1);
    pd.connectChild(QStringLiteral("device"), QStringLiteral("mode"), 1, 1);
    pd.connectChild(QStringLiteral("device"), QStringLiteral("count"), 1, 1);
    pd.connectChild(QStringLiteral("device"), QStringLiteral("coeffs"), 0, 1);
    pd.connectChild(QStringLiteral("input"), QStringLiteral("gain"), 1, 1);
    pd.connectChild(QStringLiteral("input"), QStringLiteral("mute"), 1, 1);
    pd.connectChild(QStringLiteral("output"), QStringLiteral("gain"), 1, 1);
    pd.connectChild(QStringLiteral("output"), QStringLiteral("name"), 1, 1);
    pd.connectChild(QStringLiteral("output"), QStringLiteral("input-ref"), 1, 1);
    pd.connectChild(QStringLiteral("output"), QStringLiteral("eq"), 0, 3);
    pd.connectChild(QStringLiteral("eq"), QStringLiteral("eqtype"), 1, 1);
    pd.connectChild(QStringLiteral("eq"), QStringLiteral("gain"), 1, 1);
}

inline std::unique_ptr<Tebik::PresetDescription> makeTestPresetDescription(
    const Tebik::HardwareConfig *hardwareConfig = nullptr)
{
    auto pd = std::make_unique<Tebik::PresetDescription>(hardwareConfig);
    fillTestPresetDescription(*pd);
    return pd;
}

} // namespace ZuvTest
