/*
 * Formats the numbered message for the base class and keeps the code apart, so a handler can
 * return it directly.
 */
#include "zuv/scripts/scripterror.h"

namespace Zuv::Scr {

ScriptError::ScriptError(int code, const QString &text)
    : Tebik::Exception(QStringLiteral("ScriptError %1:\n%2").arg(code).arg(text))
    , mCode(code)
{
}

ScriptError::~ScriptError() = default;

void ScriptError::raise() const
{
    throw *this;
}

ScriptError *ScriptError::clone() const
{
    return new ScriptError(*this);
}

} // namespace Zuv::Scr
