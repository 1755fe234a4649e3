#pragma once

#include <QList>

namespace Tebik {

class DeviceData;
class DPreset;

/*!
 * Adapts presets to a device before they become binary images (for a device
 * of several components: one part per component) and joins the presets read
 * from the device back into one.
 */
class AbstractPresetPreprocessor
{
public:
    virtual ~AbstractPresetPreprocessor();

    //! New presets owned by the caller; empty when the preset is used as it is.
    virtual QList<DPreset *> process(const DPreset &preset, const DeviceData &deviceData) const = 0;
    /*!
     * One preset joined from \a parts, which stay the caller's. The result
     * may be the first part itself; a new preset is a QObject child of the
     * first part's parent.
     */
    virtual DPreset *unprocess(const QList<DPreset *> &parts, const DeviceData &deviceData) const = 0;
};

} // namespace Tebik
