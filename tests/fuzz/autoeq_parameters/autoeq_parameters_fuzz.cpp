// Automatic-EQ parameter files as users exchange them (".aeq"). A file that
// reads is written, and the written file reads back to the same text.

#include "fuzzsupport.h"
#include "memoryfile.h"

#include "zuv/dad/autoeq/autoeqparameterfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    static QTemporaryDir dir;
    // Read from memory; only a file that reads is written and read back from disk.
    static ZuvFuzz::MemoryFile inputFile(QStringLiteral("input.aeq"));
    inputFile.setContents(data, size);
    const QString input = inputFile.path();
    const std::optional<Tebik::AutoEqConfig> parameters = Zuv::Dad::readAutoEqParameterFile(input);
    if (!parameters)
        return 0;
    const QString written = dir.filePath(QStringLiteral("written.aeq"));
    const QString again = dir.filePath(QStringLiteral("again.aeq"));
    try {
        Zuv::Dad::writeAutoEqParameterFile(*parameters, written);
        const std::optional<Tebik::AutoEqConfig> back = Zuv::Dad::readAutoEqParameterFile(written);
        ZuvFuzz::check(back.has_value(), "a written file reads again");
        Zuv::Dad::writeAutoEqParameterFile(*back, again);
    } catch (const std::runtime_error &) {
        ZuvFuzz::fail("a file that read can be written");
    }
    ZuvFuzz::check(contents(again) == contents(written), "a written file reads back to the same text");
    return 0;
}
