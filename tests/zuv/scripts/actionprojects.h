#pragma once
// DAD projects for device action scripts, written by the test through the
// scenario manager: named-slot encoder preset libraries (second-generation
// amplifier presets stored for vendor 4, device type 273, model 2) and
// initialisation projects with second-generation amplifiers (vendor 4,
// type 176, model 1).

#include "tebik/preset/device/devicetypeid.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace Tebil {
class ScenarioConfiguration;
} // namespace Tebil

namespace ActionProjects {

//! The amplifier of the initialisation projects.
Tebik::DeviceSpecMini amplifierType();
//! The device spec the libraries store their presets under: "0x04:0111:0002".
Tebik::DeviceSpecMini librarySpec();

//! A scenario configuration over empty installation and application-data folders.
struct ScenarioContext
{
    ScenarioContext();
    ~ScenarioContext();
    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
};

//! A library whose description is given and whose presets carry the names.
void writeLibraryProject(const QString &path, const QString &description, const QStringList &presetNames);

//! A project with that many amplifiers, each holding the default preset of its type.
void writeInitProject(const QString &path, int amplifiers);

//! Marks the project as written by a much newer program.
void makeTooNew(const QString &path);

} // namespace ActionProjects
