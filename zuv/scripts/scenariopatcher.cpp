/*
 * Loads a project into a working database, overwrites every value under one preset path and saves
 * the outcome under a new name. The constructor pairs a configuration with a database made from
 * it. patch() then loads, edits, flushes and writes in that order, and turns a failed load or
 * write into an exception. presetValuesAsDoubles() only reads, and patch() logs its result before
 * the old values are lost.
 */
#include "zuv/scripts/scenariopatcher.h"

#include "zuv/scripts/batchfailure.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/scenarioconfiguration.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QStringList>

namespace Zuv {

namespace {

constexpr int patchedMaxW = 25;

QString debugList(const QList<double> &values)
{
    QStringList items;
    for (double value : values)
        items << QString::number(value, 'g', 6);
    return QStringLiteral("QList(") + items.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QList<double> presetValuesAsDoubles(const Tebik::DPreset &preset, const Tebik::TIBAList &patterns)
{
    QList<double> numbers;
    const QVariantList values = Tebik::valuesUnder(preset, patterns);
    for (const QVariant &value : values)
        numbers << value.toDouble();
    return numbers;
}

// The class declares mConfiguration before mDbManager, so the configuration exists when
// createWorkingDb() takes a reference to it. Swapping the two members would dereference an unset
// pointer.
ScenarioPatcher::ScenarioPatcher(const Tebil::DCRUniversal *repository, QObject *parent)
    : QObject(parent)
    , mConfiguration(new Tebil::ScenarioConfiguration(repository, Tebik::appDataDir(),
                                                      QDir(QCoreApplication::applicationDirPath()), this))
    , mDbManager(Tebil::ScenarioDbManager::createWorkingDb(*mConfiguration))
{
}

// The working database goes before the configuration whose libraries it uses.
ScenarioPatcher::~ScenarioPatcher()
{
    mDbManager.reset();
}

void ScenarioPatcher::patch(const QString &path)
{
    // Patching whatever the working database held before would write an empty project.
    QString failure;
    if (!mDbManager->loadFrom(path, &failure))
        throw Tebik::Exception(readFailure(path, userText(failure)));

    const Tebik::TIBAList maxW = Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]/maxw"));
    const QList<Tebil::PresetObject *> presets = mDbManager->presetsModel()->presetObjects();
    for (Tebil::PresetObject *object : presets) {
        Tebik::DPreset *preset = object->preset();
        // An object without a preset has nothing to set and is passed over; it does not end the
        // run.
        if (!preset)
            continue;
        qDebug().noquote() << "Old MaxWs:" << debugList(presetValuesAsDoubles(*preset, maxW));
        Tebik::setAllValuesUnder(*preset, maxW, patchedMaxW);
    }
    // Comes after the last edit and before the write, so that the saved project is written with no
    // change still waiting.
    mDbManager->flushChanges();

    // The suffix follows the complete path, extension included: "show.dad" becomes
    // "show.dad.patched" in the same folder.
    const QString target = path + QStringLiteral(".patched");
    if (!mDbManager->writeProject(target))
        throw Tebik::Exception(cannotWrite(target, QStringLiteral("the project could not be saved there; the log tells why")));
}

} // namespace Zuv
