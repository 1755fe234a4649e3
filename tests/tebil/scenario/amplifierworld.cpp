/*
 * Sets up what the amplifier tests share: folders, a configuration, a working scenario database
 * and its device model, plus a preset repository that lives as long as the process. Devices are
 * inserted with plain SQL and become objects once the model is reloaded; other helpers read
 * columns back and run the event loop until a delayed write shows. The rest builds a device
 * definition with two base presets and user presets that refer to them by position, so both sides
 * must be made from the same channel lists.
 */
#include "amplifierworld.h"
#include "definitionfiles.h"


#include "tebil/devpresets/developerpresetdescription.h"
#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"
#include "tebil/devpresets/userpresets/userpresetdescription.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/treeitem.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>

namespace AmplifierWorld {

namespace {

const Tebik::TIAddr kDeviceName{QStringLiteral("device"), QStringLiteral("name")};

} // namespace

const Tebil::DCRUniversal &World::repository()
{
    // The static initialiser runs once, however many fixtures are created, and registers the
    // descriptions before the repository is built.
    static Tebil::DCRUniversal *repo = [] {
        Tebik::registerBinpresetLibrary();
        Tebil::registerDeveloperPresetDescriptions();
        Tebil::registerUserPresetDescription();
        // The binary mappers are looked up when converting, so the registrations stay.
        return new Tebil::DCRUniversal();
    }();
    return *repo;
}

World::World()
{
    // Makes QStandardPaths return separate test locations, and has to come before the
    // configuration and database are created.
    QStandardPaths::setTestModeEnabled(true);
    for (const char *folder : {"presetlib", "demo-projects", "power_amp_library", "speaker_library"})
        QDir(installation.path()).mkpath(QString::fromLatin1(folder));
    QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
    configuration = std::make_unique<Tebil::ScenarioConfiguration>(
        &repository(), QDir(appData.path()), QDir(installation.path()), nullptr,
        QDir(installation.path()).filePath(QStringLiteral("speaker_library")));
    manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    devices = manager->devicesModel();
}

World::~World() = default;

int World::insertDevice(int category, const QString &name, const QVariantMap &dsp)
{
    QSqlQuery query(manager->database());
    // Stays invalid when no column values are given and is then bound as NULL, which makes a
    // device without a dsp row.
    QVariant dspId;
    if (!dsp.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < dsp.size(); ++i)
            marks << QStringLiteral("?");
        // Placeholders can stand for values but not for column names, so the names go into the
        // text. The map yields keys and values in the same sorted order, which keeps each value
        // with its column.
        query.prepare(QStringLiteral("INSERT INTO dsp (%1) VALUES (%2);")
                          .arg(dsp.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (const QVariant &value : dsp)
            query.addBindValue(value);
        // EXPECT is used because a fatal ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        // Must be read before the query is prepared again for the device row.
        dspId = query.lastInsertId();
    }
    query.prepare(QStringLiteral("INSERT INTO device (category, name, dsp_id) VALUES (?, ?, ?);"));
    query.addBindValue(category);
    query.addBindValue(name);
    query.addBindValue(dspId);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    return query.lastInsertId().toInt();
}

Tebil::DeviceObject *World::addDevice(int category, const QString &name, const QVariantMap &dsp)
{
    const int id = insertDevice(category, name, dsp);
    // The row was written past the model, which has to read the table again before it can find the
    // id.
    devices->reload();
    return devices->deviceObjectAt(devices->rowOfId(id));
}

QSqlRecord World::deviceRecord(int id) const
{
    QSqlQuery query(manager->database());
    query.prepare(QStringLiteral("SELECT id, category, name, dsp_id, device_dab_id FROM device WHERE id=?"));
    query.addBindValue(id);
    // A failed query or an unknown id gives an empty record.
    if (!query.exec() || !query.next())
        return QSqlRecord();
    return query.record();
}

QVariant World::scalar(const QString &sql) const
{
    QSqlQuery query(manager->database());
    // A failure comes back as text, so that a failed comparison prints the query that found
    // nothing.
    if (!query.exec(sql) || !query.next())
        return QStringLiteral("<no row: %1>").arg(sql);
    return query.value(0);
}

bool World::waitForWrite(const std::function<bool()> &written)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        // Delayed writes need a running event loop, which a test body doesn't have by itself.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (written())
            return true;
        QThread::msleep(5);
    }
    // One last look after two seconds, in case the condition came true since the previous pass.
    return written();
}

// The list lengths set the channel counts. Entry h of the hardware map is the output that hardware
// output h plays: {0, 0, 1} puts output 0 on the first two and output 1 on the third.
QByteArray World::basePresetXml(const QString &name, const QList<int> &inputTypes, const QList<int> &outputTypes,
                                const QList<int> &hardwareMap)
{
    auto base = Tebik::readPresetXmlFile(QStringLiteral(":/hmxdeveloper/presets/default-hmx-2way.xml"),
                                         &repository());
    EXPECT_TRUE(base);
    Tebik::TreeItem *device = base->deviceItem();
    // The counts come first, because the loops below fetch the children by index.
    device->setChildCount(QStringLiteral("input"), int(inputTypes.size()));
    device->setChildCount(QStringLiteral("output"), int(outputTypes.size()));
    device->setChildCount(QStringLiteral("hardwareoutput"), int(hardwareMap.size()));
    // Plain tree writes: the developer rules would reshape the channels.
    for (int i = 0; i < inputTypes.size(); ++i)
        device->child(QStringLiteral("input"), i)->setChildValue(QStringLiteral("inputtype"), inputTypes.at(i));
    for (int o = 0; o < outputTypes.size(); ++o)
        device->child(QStringLiteral("output"), o)->setChildValue(QStringLiteral("inputtype"), outputTypes.at(o));
    for (int h = 0; h < hardwareMap.size(); ++h)
        device->child(QStringLiteral("hardwareoutput"), h)->setChildValue(QStringLiteral("output-map"), hardwareMap.at(h));
    device->setChildValue(QStringLiteral("name"), name);
    return Tebik::presetToXml(*base);
}

void World::installDefinition(bool fullUserSelection)
{
    DefinitionFiles::Definition definition;
    definition.deviceType = 65;
    definition.modelId = 7;
    definition.modelName = QStringLiteral("Amp One");
    // Names and XML run in parallel, and their position is the index a user preset stores: 0 is
    // "Zero", 1 is "One".
    definition.presets = QStringList{QStringLiteral("Zero"), QStringLiteral("One")};
    // Analog 1 and AES 1 inputs; output 0 takes Analog 1+2, output 1 AES 1.
    definition.presetXml = {basePresetXml(QStringLiteral("Zero"), {3, 7}, {5, 7}, {0, 0, 1}),
                            basePresetXml(QStringLiteral("One"), {3, 7}, {7, 3}, {1, 1, 0})};
    definition.fullUserSelectionMode = fullUserSelection;
    const QString path = QDir(installation.path()).filePath(QStringLiteral("amp.ddd"));
    DefinitionFiles::writeDefinition(path, definition);
    // The id holds the same numbers in hexadecimal: 65 is 0x41 and model 7 is 0007. It has to
    // agree with the device row, or the amplifier finds no definition.
    configuration->dspLibrary()->install(path, QStringLiteral("0x04:0041:0007"));
    // A failed ASSERT leaves this function but not the calling test, which goes on without the
    // definition.
    ASSERT_GE(configuration->dspLibrary()->rowOf(QStringLiteral("0x04:0041:0007")), 0);
}

QByteArray World::userPresetXml(int position)
{
    auto user = repository().createOwnedPreset(6501);
    // These lists repeat those in installDefinition() and have to change together with them, since
    // the user preset is adapted to this copy but later meets the installed one.
    QByteArray xml = position == 0 ? basePresetXml(QStringLiteral("Zero"), {3, 7}, {5, 7}, {0, 0, 1})
                                   : basePresetXml(QStringLiteral("One"), {3, 7}, {7, 3}, {1, 1, 0});
    QBuffer buffer(&xml);
    auto base = Tebik::readPresetXml(&buffer, &repository());
    // Stores the name and position by which the amplifier later picks its base.
    Tebil::Pup::setBasePresetName(*user, base->value(kDeviceName).toString(), position);
    Tebil::Pup::adaptUserPreset(*user, *base);
    return Tebik::presetToXml(*user);
}

} // namespace AmplifierWorld
