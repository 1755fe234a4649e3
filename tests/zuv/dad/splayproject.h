#pragma once
// A working scenario with a flown line array of the speaker fixture's
// library ("sd.line": the frame "fly" and boxes below it, whose joints allow
// 0, 2, 4 and 6 degrees, 0 to 4 under the frame) and rectangular audience
// strips on its aim.

#include "beamproject.h"
#include "rectanglearea.h"

#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

namespace SplayProject {

class World : public BeamProject::World
{
protected:
    //! The line with the boxes at (0, 0, height), aimed at phi degrees; reloads the devices.
    Tebil::LoudspeakerSystemObject *addLine(int boxes, double height = 8.0, double phi = 0.0)
    {
        const int id = insert(QStringLiteral("INSERT INTO device(category, name) VALUES (1, 'Line')")).toInt();
        insert(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                              "dir_phi, gain, is_manual_pinpoint, pinpoint) VALUES (?, 'sd.line', 0, 0, ?, ?, 0, 0, 0)"),
               {id, height, phi});
        insert(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                              "filter_setting) VALUES (?, 'sd.fly', 0, 0, 0)"),
               {id});
        for (int i = 0; i < boxes; ++i)
            insert(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                                  "filter_setting) VALUES (?, 'sd.box', 0, 0, 0)"),
                   {id});
        devices->reload();
        return qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    }

    //! A flat strip on the x axis from x = from, depth metres deep and width metres wide, at height z.
    Tebil::ListenerAreaObject *addStrip(double from, double depth, double width = 10.0, double z = 0.0)
    {
        return ScenarioDbTest::addRectangle(manager->listenerObjectsModel(), from, 0.0, z, depth, width);
    }
};

} // namespace SplayProject
