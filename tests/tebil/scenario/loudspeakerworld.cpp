/*
 * Builds the speaker library that the loudspeaker tests run on by editing a JSON descriptor before
 * it is installed, then creates systems from it. The constructor passes the edits as a callback
 * and runs the caller's own hook last, so that hook sees the extra box and the changed setups.
 * Placing a system turns the short part list into an identity, adds the system under a new id and
 * looks the object up again by that id.
 */
#include "loudspeakerworld.h"

#include "speakersystemfixture.h"

#include "tebil/db/persistence/changescheduler.h"

#include <QJsonArray>

namespace LoudspeakerWorld {

namespace {

// Reading from a QJsonArray or QJsonObject gives copies, so each edited level is stored back into
// its parent. Leaving out one of these assignments would lose the edit silently.
QJsonArray editedSystems(QJsonArray systems)
{
    for (int i = 0; i < systems.size(); ++i) {
        QJsonObject system = systems.at(i).toObject();
        const QString id = system.value("speaker_system_id").toString();
        if (id == "~.line") {
            QJsonArray components = system.value("component_ids").toArray();
            components.append("~.tri");
            system["component_ids"] = components;
        } else if (id == "~.cluster") {
            QJsonArray setups = system.value("setups").toArray();
            for (int j = 0; j < setups.size(); ++j) {
                QJsonObject setup = setups.at(j).toObject();
                if (setup.value("setup_id") == "closed")
                    setup["parameters"] = QJsonArray{QJsonObject{{"parameter_id", "h"}, {"name", "Height"},
                                                                 {"type", "real"},      {"suffix", "m"},
                                                                 {"min", 0},            {"max", 10},
                                                                 {"step", 0.1},         {"default", 1.5}}};
                if (setup.value("setup_id") == "open")
                    setup["may_tilt"] = false;
                setups[j] = setup;
            }
            system["setups"] = setups;
        }
        systems[i] = system;
    }
    return systems;
}

} // namespace

World::World(const std::function<void(QJsonObject &)> &extra)
{
    // The hook is captured by reference and may be the temporary default argument, so the callback
    // has to run before the constructor returns.
    installSpeakerLibrary([&extra](QJsonObject &descriptor) {
        QJsonArray components = descriptor.value("speaker_components").toArray();
        // The new box starts as a copy of the first component, so the descriptor needs at least
        // one. Whatever is not overwritten below, such as its connections, is taken over from that
        // component.
        QJsonObject tri = components.first().toObject();
        tri["component_id"] = "~.tri";
        tri["name"] = "Tri";
        tri["inputs"] = QJsonArray{QJsonObject{{"route", QJsonArray{}}}, QJsonObject{{"route", QJsonArray{}}},
                                   QJsonObject{{"route", QJsonArray{}}}};
        components.append(tri);
        descriptor["speaker_components"] = components;
        descriptor["speaker_systems"] = editedSystems(descriptor.value("speaker_systems").toArray());
        // Calling an empty std::function throws, and the default argument is empty.
        if (extra)
            extra(descriptor);
    });
}

Tebil::LoudspeakerSystemObject *World::place(const QString &systemId, const Parts &parts, const QString &setupId,
                                             const Tebil::ParameterValues &values, const QVariantMap &dsp)
{
    const int id = addSystem(systemId, SpeakerSystemFixture::Library::identity(systemId, parts, setupId, values), dsp);
    return system(id);
}

Tebil::LoudspeakerSystemObject *World::system(int id) const
{
    // Gives null when the id belongs to another kind of device.
    return qobject_cast<Tebil::LoudspeakerSystemObject *>(device(id));
}

void World::flush() const
{
    manager->changeScheduler()->commitPending();
}

} // namespace LoudspeakerWorld
