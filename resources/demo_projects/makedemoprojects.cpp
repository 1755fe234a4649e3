// Writes the "demo-projects" folder that --d3mo turns into demo devices: a
// developer project for a speaker module with named presets, and a custom
// controller for each demo amplifier. Everything in it is made up here, by
// the application's own project and custom-controller writers.
//
// The demo devices take the unique ids of the simulated devices in the order
// the demo controller makes them: first one per project (sorted by file
// name), then the demo amplifiers of its table. The custom controllers below
// name their amplifiers by those ids, so a project added here moves them.
//
// Usage: makedemoprojects <output folder>

#include "tebik/config/dcruniversal.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebil/cus/cusconfile.h"
#include "tebil/cus/cusregistration.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/persistence/demodevicesingletontable.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devconfig/presetlistservices.h"
#include "tebil/devpresets/defaultdeveloperpresets.h"
#include "tebil/devpresets/devpresetsregistration.h"
#include "tebil/devpresets/userpresets/userpresetdescription.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <utility>

namespace {

constexpr quint32 FirstSimulatedDeviceId = 0xFFFF0000u;

struct DemoProject
{
    QString file;
    int deviceType;
    QString deviceName;
    QString modelName;
    int modelId;
    QStringList presets;
};

struct DemoController
{
    QString file;
    QString name;
    QColor colour;
    QByteArray identifier;
    //! Position of the amplifier in the demo controller's table.
    int tableEntry;
};

const QList<DemoProject> demoProjects{
    // No vendor is set, and a project of a vendor without model ids carries the generic model id.
    {QStringLiteral("speaker-module.hmxp"), 141, QStringLiteral("DEMO Module"), QStringLiteral("Point 12"), 0xFFFF,
     {QStringLiteral("Speech"), QStringLiteral("Music"), QStringLiteral("Stage Monitor")}},
};

const QList<DemoController> demoControllers{
    {QStringLiteral("demo-amp-stage.tvcd"), QStringLiteral("Stage"), QColor(40, 120, 200), "demo-stage", 0},
    {QStringLiteral("demo-amp2-hall.tvcd"), QStringLiteral("Hall"), QColor(200, 120, 40), "demo-hall", 1},
};

bool writeProject(const Tebik::DeviceConfigRepo &repository, const QDir &folder, const DemoProject &project)
{
    const QString path = folder.filePath(project.file);
    const QString working = path + QStringLiteral(".working");
    bool saved = false;
    {
        const std::unique_ptr<Tebil::DbManager> db = Tebil::DbManager::createWorkingProject(&repository, nullptr, working);
        if (!db || !db->presetDescription())
            return false;
        db->setDeviceTypeId(project.deviceType);
        db->projectSettings()->setValue(QStringLiteral("model_name"), project.modelName);
        db->projectSettings()->setValue(QStringLiteral("model_id"), project.modelId);
        db->demoDevices()->setDemoDevice(project.deviceName, true, false, true);
        // Each preset starts from the Designer's default for a new two-way preset of the type.
        const Tebil::DefaultDeveloperPresets defaults(db->presetContext(), &repository);
        for (const QString &name : project.presets) {
            const std::unique_ptr<Tebik::DPreset> preset = defaults.defaultPreset(project.deviceType, 2);
            if (!preset || !db->presetModel()->addPreset(name, *preset))
                return false;
        }
        // The demo controller skips a project with a preset the checks refuse: refuse it here first.
        Tebil::PresetListSqlModel *presets = db->presetModel();
        for (int row = 0; row < presets->rowCount(); ++row)
            presets->checkPreset(presets->parsedPreset(row), row);
        if (!presets->allPresetsUsable()) {
            for (int row = 0; row < presets->rowCount(); ++row)
                std::fprintf(stderr, "%s: %s\n", qPrintable(presets->nameAt(row)),
                             qPrintable(presets->presetToolTip(row)));
            return false;
        }
        saved = db->save(path);
    }
    // The working database and the journal SQLite kept beside it.
    for (const QString &side : folder.entryList({project.file + QStringLiteral(".working*")}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(side));
    return saved;
}

void writeController(const QDir &folder, const DemoController &controller)
{
    const quint32 amplifier = FirstSimulatedDeviceId + quint32(demoProjects.size() + controller.tableEntry);
    Tebik::CusConDefinition definition(controller.name, controller.colour, controller.identifier);
    // A delay as well as a level: the channel page then shows the controller's share of both, the delay's total
    // among them.
    const std::pair<const char *, Tebik::CusConCtlType> controls[] = {{"Level", Tebik::CusConCtlType::Gain},
                                                                      {"Delay", Tebik::CusConCtlType::Delay}};
    for (const auto &[name, type] : controls) {
        Tebik::CusConCtlDefinition control;
        control.name = name;
        control.type = type;
        control.connections.push_back({amplifier, Tebik::TIAddr{"device", "input", 0}});
        definition.addControl(std::move(control));
    }
    Tebil::Cus::writeCusConFile(definition, nullptr, folder.filePath(controller.file));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "Usage: makedemoprojects <output folder>\n");
        return 2;
    }
    QDir folder(args.at(1));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "Cannot make %s\n", qPrintable(folder.path()));
        return 1;
    }
    Tebil::registerUserPresetDescription();
    Tebil::registerDevpresetsLibrary();
    Tebil::registerDeveloperPresetListChecks();
    Tebil::initDeveloperPresetResources();
    Tebil::Cus::registerCusLibrary();
    const Tebil::DCRUniversal repository;
    for (const DemoProject &project : demoProjects) {
        if (!writeProject(repository, folder, project)) {
            std::fprintf(stderr, "Cannot write the demo project %s\n", qPrintable(project.file));
            return 1;
        }
    }
    try {
        for (const DemoController &controller : demoControllers)
            writeController(folder, controller);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Cannot write a demo custom controller: %s\n", e.what());
        return 1;
    }
    return 0;
}
