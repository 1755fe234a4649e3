#pragma once
// A working scenario for the routing editors: the virtual matrix, a
// second-generation amplifier of the default preset (its inputs fed by the
// matrix) and a freely composed line array whose three boxes are fed by the
// matrix, all through the scenario's real devices and routing models.

#include "beamproject.h"

#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"

#include "tebik/binpreset/infolists/presetinfolist.h"

#include <QJsonArray>

namespace DadRoutingScenario {

class World : public BeamProject::World
{
protected:
    void SetUp() override
    {
        installSpeakers([](QJsonObject &d) {
            QJsonArray systems = d.value(QStringLiteral("speaker_systems")).toArray();
            for (int i = 0; i < systems.size(); ++i) {
                QJsonObject system = systems.at(i).toObject();
                if (system.value(QStringLiteral("speaker_system_id")) == QLatin1String("~.line"))
                    system[QStringLiteral("n_default_components")] = 3;
                systems[i] = system;
            }
            d[QStringLiteral("speaker_systems")] = systems;
        });
        routing = manager->routingModel();
        matrix = devices->virtualMatrix();
        ASSERT_TRUE(matrix);
    }

    //! The line array "Line": a frame and three boxes, each box fed by the matrix.
    Tebil::LoudspeakerSystemObject *addLine(const QString &name = QStringLiteral("Line"))
    {
        const int id = devices->addSpeakerSystem(QStringLiteral("sd.line"), QString(), name, 0);
        EXPECT_GT(id, 0);
        return qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    }

    //! An amplifier of the default preset whose every input is fed by the matrix.
    Tebil::Amplifier2Object *addAmplifier(const QString &name = QStringLiteral("Amp"))
    {
        const int id = devices->addAmplifier2(176, 0, 1, 4, name, Tebik::PresetInfoList::Index(0, false, 0));
        auto *amplifier = qobject_cast<Tebil::Amplifier2Object *>(devices->deviceObjectAt(devices->rowOfId(id)));
        EXPECT_TRUE(amplifier);
        if (!amplifier)
            return nullptr;
        for (const QString &port : amplifier->inPortIds()) {
            if (!routing->routeTo(amplifier, port))
                routing->insertHighLevelRoute(matrix->id(), Tebil::vmDirectPortId(), amplifier->id(), port);
        }
        routing->reload();
        return amplifier;
    }

    //! The stored source of the route into the port: "device id/port id".
    QString sourceOf(Tebil::DeviceObject *device, const QString &inPort) const
    {
        Tebil::RoutingObject *route = routing->routeTo(device, inPort);
        if (!route)
            return QStringLiteral("<no route>");
        return route->value(QStringLiteral("out_device_id")).toString() + QLatin1Char('/')
               + route->value(QStringLiteral("out_port_id")).toString();
    }

    Tebil::RoutingModel *routing = nullptr;
    Tebil::VirtualMatrixObject *matrix = nullptr;
};

} // namespace DadRoutingScenario
