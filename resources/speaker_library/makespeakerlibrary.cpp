// Writes the built-in speaker library: one speaker-definition archive per
// descriptor file given, and the resource file that compiles them in under
// ":/vendor/speaker_library". A descriptor file holds the archive's name, its
// descriptor, and what the archive needs besides: the frequency responses of
// its pistons (smooth band passes, zero phase, one channel of the standard
// 8193-bin grid up to 24 kHz) and its cabinets (boxes drawn as their twelve
// edges). The loudspeakers are made up for demonstration.
//
// Usage: makespeakerlibrary <output folder> <descriptor file>...

#include "tebik/curves/spkwriter.h"
#include "tebik/preset/util/exception.h"
#include "tebil/speakerdefs/archive/definitionarchive.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

namespace {

constexpr double kSampleRate = 48000.0;
constexpr unsigned kBins = 8193;

//! Magnitude of a Butterworth band pass of the given order at each edge.
double bandPass(double f, double highPass, double lowPass, int order)
{
    if (f <= 0.0)
        return 0.0;
    const double hp = std::pow(f / highPass, 2 * order);
    const double lp = std::pow(f / lowPass, 2 * order);
    return std::sqrt(hp / (1.0 + hp) / (1.0 + lp));
}

QByteArray responseSpk(const QJsonObject &response)
{
    const double highPass = response.value(QStringLiteral("high_pass_hz")).toDouble();
    const double lowPass = response.value(QStringLiteral("low_pass_hz")).toDouble();
    const int order = response.value(QStringLiteral("order")).toInt(2);
    if (highPass <= 0.0 || lowPass <= highPass || order < 1)
        throw Tebik::Exception(
            QStringLiteral("Bad response %1").arg(response.value(QStringLiteral("file")).toString()));
    auto stream = std::make_shared<std::ostringstream>();
    Tebik::SpkWriter writer(stream, Tebik::SamplingMetaData(kSampleRate, kBins), 1);
    std::vector<std::complex<float>> values(kBins);
    for (unsigned i = 0; i < kBins; ++i) {
        const double f = kSampleRate / 2.0 * double(i) / double(kBins - 1);
        values[i] = std::complex<float>(float(bandPass(f, highPass, lowPass, order)), 0.0f);
    }
    writer.writeData(values);
    return QByteArray::fromStdString(stream->str());
}

//! A box of width (x), depth (y) and height (z) hanging below the origin, centred in x and y.
QByteArray boxGeometry(const QJsonObject &cabinet)
{
    const QJsonArray size = cabinet.value(QStringLiteral("size")).toArray();
    if (size.size() != 3)
        throw Tebik::Exception(
            QStringLiteral("Bad cabinet %1").arg(cabinet.value(QStringLiteral("file")).toString()));
    const double x = size.at(0).toDouble() / 2.0;
    const double y = size.at(1).toDouble() / 2.0;
    const double z = -size.at(2).toDouble();
    const auto corner = [&](int i) { return QJsonArray{i & 1 ? x : -x, i & 2 ? y : -y, i & 4 ? z : 0.0}; };
    QJsonArray edges;
    for (int i = 0; i < 8; ++i) {
        for (int bit : {1, 2, 4}) {
            if (!(i & bit))
                edges.append(QJsonArray{corner(i), corner(i | bit)});
        }
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("format_version"), 1}, {QStringLiteral("edges"), edges}})
        .toJson(QJsonDocument::Compact);
}

//! Writes the archive of one descriptor file into output; its file name.
QString writeArchive(const QString &descriptorPath, const QDir &output)
{
    QFile file(descriptorPath);
    if (!file.open(QIODevice::ReadOnly))
        throw Tebik::Exception(QStringLiteral("Cannot read %1").arg(descriptorPath));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject())
        throw Tebik::Exception(QStringLiteral("%1: %2").arg(descriptorPath, error.errorString()));
    const QJsonObject root = document.object();
    const QString archive = root.value(QStringLiteral("archive")).toString();
    if (archive.isEmpty() || QFileInfo(archive).fileName() != archive)
        throw Tebik::Exception(QStringLiteral("%1: no plain archive name").arg(descriptorPath));

    QList<Tebil::ArchiveEntry> entries;
    for (const QJsonValue &response : root.value(QStringLiteral("responses")).toArray()) {
        const QJsonObject object = response.toObject();
        entries.append({object.value(QStringLiteral("file")).toString(), responseSpk(object)});
    }
    for (const QJsonValue &cabinet : root.value(QStringLiteral("cabinets")).toArray()) {
        const QJsonObject object = cabinet.toObject();
        entries.append({object.value(QStringLiteral("file")).toString(), boxGeometry(object)});
    }
    Tebil::writeDefinitionArchive(output.filePath(archive), root.value(QStringLiteral("descriptor")).toObject(),
                                  entries);
    return archive;
}

void writeResourceFile(const QDir &output, const QStringList &archives)
{
    QByteArray text("<RCC>\n    <qresource prefix=\"/vendor/speaker_library\">\n");
    for (const QString &archive : archives)
        text += "        <file>" + archive.toUtf8() + "</file>\n";
    text += "    </qresource>\n</RCC>\n";
    QSaveFile file(output.filePath(QStringLiteral("speakerlibrary.qrc")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        throw Tebik::Exception(QStringLiteral("Cannot write %1").arg(file.fileName()));
    }
    if (!file.commit())
        throw Tebik::Exception(QStringLiteral("Cannot write %1").arg(file.fileName()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: makespeakerlibrary <output folder> <descriptor file>...\n");
        return 2;
    }
    const QDir output(args.at(1));
    if (!output.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args.at(1)));
        return 1;
    }
    try {
        QStringList archives;
        for (int i = 2; i < args.size(); ++i)
            archives << writeArchive(args.at(i), output);
        writeResourceFile(output, archives);
    } catch (const Tebik::Exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
