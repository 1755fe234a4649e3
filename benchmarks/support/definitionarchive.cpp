#include "definitionarchive.h"

#include "tebik/config/presetcipher.h"

#include <QJsonDocument>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace BenchmarkSupport {

bool writeDefinitionArchive(const QString &path, const QJsonObject &descriptor,
                            const QList<QPair<QString, QByteArray>> &more)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    QList<QPair<QString, QByteArray>> entries{
        {QStringLiteral("speaker_library"),
         Tebik::PresetCipher::encrypt(QJsonDocument(descriptor).toJson(QJsonDocument::Compact))},
        {QStringLiteral("geo/c.geom"),
         QByteArrayLiteral(R"({"format_version":1,"edges":[[[0,0,0],[0,0,0.5]]]})")}};
    entries += more;
    for (const auto &entry : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first), nullptr, 0, 0)
            || file.write(entry.second) != entry.second.size())
            return false;
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

} // namespace BenchmarkSupport
