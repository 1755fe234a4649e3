#include "tebil/db/deviceconfiguration.h"

namespace Tebil {

QList<OutputRoute> parseOutputRouting(const QJsonArray &routing)
{
    QList<OutputRoute> routes;
    for (const QJsonValue &entry : routing) {
        const QJsonObject object = entry.toObject();
        OutputRoute route;
        route.source = object.value(QStringLiteral("source")).toInt(0);
        route.phaseInvert = object.value(QStringLiteral("phase_invert")).toBool(false);
        routes.append(route);
    }
    return routes;
}

DeviceConfiguration parseDeviceConfiguration(const QJsonObject &configuration)
{
    DeviceConfiguration result;
    result.bridgingMode = configuration.value(QStringLiteral("bridging_mode")).toInt(0);
    result.routing = parseOutputRouting(configuration.value(QStringLiteral("routing")).toArray());
    return result;
}

} // namespace Tebil
