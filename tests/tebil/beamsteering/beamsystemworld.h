#pragma once
// A working scenario whose beam system stands on real presets: the speaker
// fixture's piston box with one DSP channel each, placed as a column of boxes
// in the free array "sd.dspline" (beam-steering along the aim line) or in the
// cluster "sd.plane" (setup "flat", two-dimensional beam steering), with the
// manager's own devices model and simulation, and rectangular audience areas
// placed by the test.

#include "amplifierworld.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace Tebil {
class BeamLoudspeakerSystemObject;
class ListenerAreaObject;
} // namespace Tebil

namespace BeamSystemWorld {

class World : public AmplifierWorld::World
{
protected:
    World();
    //! The definition gets further parts from \a extraParts after the beam parts.
    explicit World(const std::function<void(QJsonObject &)> &extraParts);

    struct Placement
    {
        int boxes = 3;
        int deviceType = 273;
        QString systemId = QStringLiteral("sd.dspline");
        QString setupId;
        //! "sd.fixed" has no DSP description.
        QString component = QStringLiteral("sd.box");
    };

    /*!
     * A beam system at (1, 2, 3) aimed at 0 degrees, its dsp row holding a
     * default user preset with one output per DSP channel and the
     * definition's filters written into it. Reloads the devices.
     */
    Tebil::BeamLoudspeakerSystemObject *addBeamSystem(const Placement &placement);
    //! A rectangular area centred on the plan point.
    Tebil::ListenerAreaObject *addArea(double x, double y);

    QVariant insert(const QString &sql, const QVariantList &values = {});

private:
    int mUniqueId = 0;
};

} // namespace BeamSystemWorld
