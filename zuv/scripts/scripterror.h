#pragma once

#include "tebik/preset/util/exception.h"

#include <QString>

namespace Zuv::Scr {

/*!
 * A problem with a project file that a batch script names. Its code is the
 * exit code the batch mode ends with; the message reads "ScriptError
 * <code>:" followed by a line break and the text.
 */
class ScriptError : public Tebik::Exception
{
public:
    ScriptError(int code, const QString &text);
    ScriptError(const ScriptError &other) = default;
    ScriptError &operator=(const ScriptError &other) = default;
    ~ScriptError() override;

    // Carried through futures and rethrown as itself, not as the base.
    void raise() const override;
    ScriptError *clone() const override;

    int code() const { return mCode; }

private:
    int mCode;
};

} // namespace Zuv::Scr
