#pragma once
// The device world with the speaker-system fixture's library installed and
// extended for loudspeaker objects: a box "tri" with three inputs that line
// arrays may use, a parameter "h" (default 1.5) on the cluster's "closed"
// setup and an "open" setup that may not tilt. Systems are placed through
// short component lists without the "sd." prefix.

#include "deviceworld.h"

#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace LoudspeakerWorld {

using Parts = QList<QPair<QString, double>>;

class World : public DeviceWorld::World
{
protected:
    //! extra changes the fixture's descriptor further before it is installed.
    explicit World(const std::function<void(QJsonObject &)> &extra = {});

    //! A system of the fixture's library, with rows for the parts, setup and parameter values.
    Tebil::LoudspeakerSystemObject *place(const QString &systemId, const Parts &parts, const QString &setupId = {},
                                          const Tebil::ParameterValues &values = {}, const QVariantMap &dsp = {});
    Tebil::LoudspeakerSystemObject *system(int id) const;
    //! Writes every pending change now.
    void flush() const;
};

} // namespace LoudspeakerWorld
