#include "zuv/scripts/scripteddad.h"

#include "zuv/scripts/deviceactionscript.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/preset/util/exception.h"
#include "tebil/scenario/scenarioconfiguration.h"

#include <QCoreApplication>
#include <QDebug>

namespace Zuv {

namespace {

QString unsupported(int type)
{
    return QStringLiteral("Unsupported scripttype:") + QString::number(type);
}

} // namespace

ScriptedDad::ScriptedDad(const Tebil::DCRUniversal *repository, QObject *parent)
    : QObject(parent)
    , mConfiguration(new Tebil::ScenarioConfiguration(repository, Tebik::appDataDir(),
                                                      QDir(QCoreApplication::applicationDirPath()), this))
{
}

ScriptedDad::~ScriptedDad() = default;

int ScriptedDad::run(const Tebik::JsonObjectJP &script, const QHostAddress &interfaceAddress)
{
    const int type = script.getInt(QStringLiteral("scripttype"));
    const QList<Tebik::JsonObjectJP> parameters = script.getArray(QStringLiteral("parameters")).objects();
    if (type != DeviceActions)
        throw Tebik::ConfigurationError(QStringLiteral("scripttype"), unsupported(type));
    const int result = runDeviceActions(parameters, interfaceAddress);
    if (result != pending)
        qDebug() << "ScriptedDad run finished.";
    return result;
}

int ScriptedDad::runDeviceActions(const QList<Tebik::JsonObjectJP> &parameters, const QHostAddress &interfaceAddress)
{
    auto *script = new DeviceActionScript(*mConfiguration, interfaceAddress, this);
    QList<DeviceActionScript::Parameters> sets;
    for (const Tebik::JsonObjectJP &object : parameters)
        sets << DeviceActionScript::parseParameters(object);
    if (sets.size() != 1)
        throw Tebik::ConfigurationError(
            QStringLiteral("parameters"),
            QStringLiteral("DeviceActionScript with more than 1 set of parameters is not supported"));
    connect(script, &DeviceActionScript::finished, this, &ScriptedDad::finished);
    return script->start(sets.constFirst());
}

void ScriptedDad::recompute(const Tebik::JsonObjectJP &script, const QDir &directory)
{
    Q_UNUSED(directory)
    const int type = script.getInt(QStringLiteral("scripttype"));
    throw Tebik::Exception(unsupported(type));
}

} // namespace Zuv
