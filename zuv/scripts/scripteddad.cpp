#include "zuv/scripts/scripteddad.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/exception.h"

namespace Zuv {

namespace {

QString unsupported(int type)
{
    return QStringLiteral("Unsupported scripttype:") + QString::number(type);
}

} // namespace

ScriptedDad::ScriptedDad(const Tebil::DCRUniversal *repository, QObject *parent)
    : QObject(parent)
{
    Q_UNUSED(repository)
}

ScriptedDad::~ScriptedDad() = default;

int ScriptedDad::run(const Tebik::JsonObjectJP &script, const QHostAddress &interfaceAddress)
{
    Q_UNUSED(interfaceAddress)
    const int type = script.getInt(QStringLiteral("scripttype"));
    (void)script.getArray(QStringLiteral("parameters")).objects();
    throw Tebik::ConfigurationError(QStringLiteral("scripttype"), unsupported(type));
}

void ScriptedDad::recompute(const Tebik::JsonObjectJP &script, const QDir &directory)
{
    Q_UNUSED(directory)
    const int type = script.getInt(QStringLiteral("scripttype"));
    throw Tebik::Exception(unsupported(type));
}

} // namespace Zuv
