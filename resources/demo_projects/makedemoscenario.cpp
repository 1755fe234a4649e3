// Writes the demo scenario of the array designer: a small hall with a flown
// line array, a beam column on the side wall and two audience areas, all made
// of the built-in speaker definitions. The scenario is put together through
// the array designer's own models and written by its project writer.
//
// Usage: makedemoscenario <output file> <built-in speaker library folder>

#include "tebik/config/dcruniversal.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/keeptogether.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <utility>

void zuvRegisterLibraries();

namespace {

struct Placement
{
    const char *systemId;
    const char *name;
    double x, y, z, phi;
    bool splay;
};

// Metres, degrees; the stage edge lies on x = 0, the audience in front of it (x > 0). The plan's angles
// turn clockwise (0 to 360): 270 degrees aims along +y. The column stands 1 m above the floor on the side
// wall at y = -9 and aims across the stalls, so that they lie in the vertical plane it steers in.
const Placement systems[] = {
    {"zuv.la8.array", "Main Array", 0.0, 0.0, 8.0, 0.0, true},
    {"zuv.bc16.column", "Side Column", 14.0, -9.0, 1.0, 270.0, false},
};

struct Area
{
    const char *name;
    double x, y, z, depth, width, rise;
};

const Area areas[] = {
    {"Stalls", 3.0, 0.0, 1.2, 14.0, 16.0, 0.0},
    {"Balcony", 18.0, 0.0, 5.2, 8.0, 16.0, 2.5},
};

bool setAll(Tebil::AbstractPersistentObject *object, std::initializer_list<std::pair<const char *, double>> values)
{
    for (const auto &[column, value] : values)
        object->setValue(QString::fromLatin1(column), value);
    return true;
}

int writeScenario(const QString &target, const QString &speakerLibrary)
{
    // The configuration wants an installation and an application-data folder; nothing of the user's is read.
    QTemporaryDir installation;
    QTemporaryDir appData;
    if (!installation.isValid() || !appData.isValid()) {
        std::fprintf(stderr, "Cannot make a temporary folder\n");
        return 1;
    }
    for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
        QDir(installation.path()).mkpath(QString::fromLatin1(folder));
    QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
    const Tebil::DCRUniversal repository;
    Tebil::ScenarioConfiguration configuration(&repository, QDir(appData.path()), QDir(installation.path()), nullptr,
                                               speakerLibrary);
    Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(configuration);
    if (!manager || manager->readiness() != Tebil::ScenarioDbManager::Ready) {
        std::fprintf(stderr, "Cannot make a working scenario\n");
        return 1;
    }
    manager->scenario()->setValue(QStringLiteral("name"), QStringLiteral("Demo Hall"));
    // Shown in the Scenario tab's box, which wraps it: its end never on a line alone.
    manager->scenario()->setValue(
        QStringLiteral("description"),
        Tebik::lastWordsKeptTogether(
            QStringLiteral("A hall of our own making: a flown line array covers the stalls and the balcony, a beam "
                           "column on the side wall steers towards the stalls.")));
    Tebil::DevicesModel *devices = manager->devicesModel();
    for (const Placement &p : systems) {
        const int id = devices->addSpeakerSystem(QString::fromLatin1(p.systemId), QString::fromLatin1(p.name));
        Tebil::DeviceObject *system = id < 0 ? nullptr : devices->deviceObjectAt(devices->rowOfId(id));
        if (!system) {
            std::fprintf(stderr, "Cannot add the speaker system %s\n", p.systemId);
            return 1;
        }
        setAll(system, {{"ls.pos_x", p.x}, {"ls.pos_y", p.y}, {"ls.pos_z", p.z}, {"ls.dir_phi", p.phi}});
        // The array curves down over the audience: growing angles between its boxes.
        if (auto *array = qobject_cast<Tebil::LoudspeakerSystemObject *>(system); array && p.splay) {
            for (int i = 1; i < array->componentCount(); ++i)
                array->setMountAngle(std::min(1.5 * i, 8.0), i);
        }
    }
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    for (const Area &a : areas) {
        const int id = listeners->createObject(Tebil::ListenerObject::RectangleArea);
        auto *area = id < 0 ? nullptr
                            : qobject_cast<Tebil::ListenerAreaObject *>(
                                  listeners->listenerObjectAt(listeners->rowOfId(id)));
        if (!area) {
            std::fprintf(stderr, "Cannot add the audience area %s\n", a.name);
            return 1;
        }
        area->setValue(QStringLiteral("name"), QString::fromLatin1(a.name));
        setAll(area, {{"pos_x", a.x},
                      {"pos_y", a.y},
                      {"pos_z", a.z},
                      {"dir_phi", 0.0},
                      {"rect.pos_x", a.depth},
                      {"rect.pos_y", a.width},
                      {"rect.pos_z", a.rise}});
    }
    QFile::remove(target);
    if (!manager->writeProject(target)) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(target));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Scenario objects draw icons for their colours; the build has no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "Usage: makedemoscenario <output file> <built-in speaker library folder>\n");
        return 2;
    }
    zuvRegisterLibraries();
    try {
        return writeScenario(args.at(1), args.at(2));
    } catch (const Tebik::Exception &e) {
        std::fprintf(stderr, "Cannot write the demo scenario: %s\n", qPrintable(e.message()));
    }
    return 1;
}
