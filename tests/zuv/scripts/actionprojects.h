#pragma once
// DAD projects for device action scripts, written by the test through the
// scenario manager: a named-slot preset library for second-generation
// amplifiers (vendor 4, type 176, model 1) and initialisation projects with
// such amplifiers.

#include "tebik/preset/device/devicetypeid.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace Tebil {
class ScenarioConfiguration;
} // namespace Tebil

namespace ActionProjects {

//! The amplifier the projects are made for.
Tebik::DeviceSpecMini amplifierType();

//! A scenario configuration over empty installation and application-data folders.
struct ScenarioContext
{
    ScenarioContext();
    ~ScenarioContext();
    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
};

//! A library whose description is given and whose presets (the amplifier's default preset) carry the names.
void writeLibraryProject(const QString &path, const QString &description, const QStringList &presetNames);

//! A project with that many amplifiers, each holding the default preset of its type.
void writeInitProject(const QString &path, int amplifiers);

//! Marks the project as written by a much newer program.
void makeTooNew(const QString &path);

} // namespace ActionProjects
