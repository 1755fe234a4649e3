#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace Tebil {

//! One amplifier output of a custom routing.
struct OutputRoute
{
    int source = 0;
    bool phaseInvert = false;
};

//! The device configuration of a developer project: bridging mode and custom routing.
struct DeviceConfiguration
{
    int bridgingMode = 0;
    QList<OutputRoute> routing;
};

//! One route per element: "source" (0 when absent), "phase_invert" (false when absent).
QList<OutputRoute> parseOutputRouting(const QJsonArray &routing);

//! "bridging_mode" (0 when absent) and "routing" of a configuration object.
DeviceConfiguration parseDeviceConfiguration(const QJsonObject &configuration);

} // namespace Tebil
