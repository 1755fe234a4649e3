#pragma once

// A working scenario with the real devices model and a speaker definition
// "gp" whose line arrays run on a DSP of type 273: members are placed as beam
// systems (a dsp row holding the type's shipped default preset) or as plain
// systems (no dsp row), and groups are device rows of category 3 with their
// "device_group_devices" rows, loaded by reloading the model.

#include "amplifierworld.h"

#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace SpeakerGroupWorld {

struct Placement
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double phi = 0.0;
};

class World : public AmplifierWorld::World
{
protected:
    World();

    //! The rows of a "gp.line" (or systemType) system with top boxes under a flown frame; not yet loaded.
    int insertSystem(const QString &name, int tops, bool beam, const Placement &at = {},
                     const QString &systemType = QStringLiteral("gp.line"));
    //! A group row with member rows in this order; not yet loaded.
    int insertGroup(const QList<int> &members);
    //! Reloads the devices model, which reconnects every group.
    void reload();
    Tebil::LoudspeakerSystemObject *system(int id) const;
    Tebil::SpeakerGroupObject *group(int id) const;
    //! The member ids stored for the group, in row order.
    QList<int> storedMembers(int groupId) const;
    void exec(const QString &sql, const QVariantList &values = {}) const;
    //! Writes every pending change now.
    void flush() const;
};

} // namespace SpeakerGroupWorld
