#pragma once

namespace Tebil {

/*!
 * What a sync manager keeps in step with its device. Categories travel as
 * plain ints; the values are shared by every sync manager and every client.
 * Scoped by the struct so that the short names stay out of the namespace.
 */
struct SyncCategory
{
    enum Value : int {
        Connection = 0,        //!< the live-mode connection kept by the pulser
        PresetList = 1,        //!< stored presets and the active preset reference
        DeviceData = 2,        //!< device data and the settings stored in it
        XoverPresetList = 3,   //!< crossover preset information list
        Preset = 4,            //!< the live preset
        CusConList = 5,        //!< the custom-control sets on the device
        CusConDefinitions = 6, //!< one item per custom-control set
        CusConValues = 7,      //!< one item per custom-control set
        Monitoring = 8,        //!< monitoring data; follows Connection
        PowerAmpPresetList = 9,
    };
};

} // namespace Tebil
