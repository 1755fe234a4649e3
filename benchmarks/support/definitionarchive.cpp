#include "definitionarchive.h"

#include "tebik/preset/util/exception.h"
#include "tebil/speakerdefs/archive/definitionarchive.h"

namespace BenchmarkSupport {

bool writeDefinitionArchive(const QString &path, const QJsonObject &descriptor,
                            const QList<QPair<QString, QByteArray>> &more)
{
    QList<Tebil::ArchiveEntry> entries{
        {QStringLiteral("geo/c.geom"), QByteArrayLiteral(R"({"format_version":1,"edges":[[[0,0,0],[0,0,0.5]]]})")}};
    entries += more;
    try {
        Tebil::writeDefinitionArchive(path, descriptor, entries);
    } catch (const Tebik::Exception &) {
        return false;
    }
    return true;
}

} // namespace BenchmarkSupport
