#include "definitionarchive.h"

#include "tebik/preset/util/exception.h"
#include "tebil/speakerdefs/archive/definitionarchive.h"
#include "tebik/curves/spkwriter.h"

#include <complex>
#include <memory>
#include <sstream>
#include <vector>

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

QByteArray flatSpk()
{
    auto stream = std::make_shared<std::ostringstream>();
    Tebik::SpkWriter writer(stream, Tebik::SamplingMetaData(48000.0, 9), 1);
    writer.writeData(std::vector<std::complex<float>>(9, {1.0f, 0.0f}));
    return QByteArray::fromStdString(stream->str());
}

} // namespace BenchmarkSupport
