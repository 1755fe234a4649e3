#pragma once

#include <QByteArray>

#include <functional>

namespace Zuv {

/*!
 * The machine-readable results of the batch modes (indexes, tables, check
 * verdicts) go through here to the process's standard output, flushed at
 * once, so a caller reading the pipe sees each result as it is made. Log
 * lines never take this way.
 */
void writeStandardOutput(const QByteArray &bytes);

//! Where results go instead of the standard output; an empty writer restores it. For tests.
using StandardOutputWriter = std::function<void(const QByteArray &)>;
void setStandardOutputWriter(StandardOutputWriter writer);

} // namespace Zuv
