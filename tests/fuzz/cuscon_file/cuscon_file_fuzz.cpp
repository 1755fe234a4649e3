// A custom-controller file as the user opens it. A file that reads is
// written again, and the written file reads back to the same text.

#include "fuzzsupport.h"
#include "memoryfile.h"

#include "tebil/cus/cusconfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <exception>

namespace {

QByteArray fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ZuvFuzz::fail("a written file opens");
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    static QTemporaryDir dir;
    // Read from memory; only a file that reads is written and read back from disk.
    static ZuvFuzz::MemoryFile inputFile(QStringLiteral("input.tvcd"));
    inputFile.setContents(data, size);
    const QString input = inputFile.path();
    const Tebil::Cus::CusConFile read = Tebil::Cus::readCusConFile(input);
    ZuvFuzz::check(read.definition || !read.values, "values come only with a definition");
    if (!read.definition)
        return 0;
    const QString written = dir.filePath("written.tvcd");
    const QString again = dir.filePath("again.tvcd");
    try {
        Tebil::Cus::writeCusConFile(*read.definition, read.values.get(), written);
        const Tebil::Cus::CusConFile reread = Tebil::Cus::readCusConFile(written);
        ZuvFuzz::check(bool(reread.definition), "a written file reads again");
        ZuvFuzz::check(bool(reread.values) == bool(read.values), "a written file keeps its values");
        Tebil::Cus::writeCusConFile(*reread.definition, reread.values.get(), again);
    } catch (const std::exception &) {
        // A control of a kind this build does not know has no value to write.
        return 0;
    }
    ZuvFuzz::check(fileText(again) == fileText(written), "a written file reads back to the same text");
    return 0;
}
