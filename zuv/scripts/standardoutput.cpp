/*
 * Hands result bytes to the writer that was set, or to stdout when there is none.
 */
#include "zuv/scripts/standardoutput.h"

#include <cstdio>
#include <utility>

namespace Zuv {

namespace {

StandardOutputWriter &currentWriter()
{
    // Created on first use, so static initialisation order does not matter.
    static StandardOutputWriter writer;
    return writer;
}

} // namespace

void writeStandardOutput(const QByteArray &bytes)
{
    if (const StandardOutputWriter &writer = currentWriter()) {
        writer(bytes);
        return;
    }
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void setStandardOutputWriter(StandardOutputWriter writer)
{
    currentWriter() = std::move(writer);
}

} // namespace Zuv
