// Rewrites the stored crossover FIR coefficients of "default-vx4.xml" and
// "default-xover.xml" with what the Designer's simulation designs from their
// settings (defaultcrossoverfir.h), in the form the preset XML writer uses
// (nine-digit exponents, last tap first). Only the coefficient lines change.
//
// Usage: writedefaultfirs <folder of the default presets>

#include "defaultcrossoverfir.h"

#include "tebil/designer/presetmanager.h"
#include "tebil/devconfig/presetlistservices.h"
#include "tebil/devpresets/developerpresetdescription.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetxmlreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray coefficientLine(const Tebik::FloatVector &taps)
{
    QByteArray line;
    char number[32];
    for (float tap : taps) {
        std::snprintf(number, sizeof number, "%.9e ", double(tap));
        line += number;
    }
    return line;
}

bool rewrite(const QString &path, const Tebik::DeviceConfigRepo &repository, Tebil::DbManager &project)
{
    const std::unique_ptr<Tebik::DPreset> preset = Tebik::readPresetXmlFile(path, &repository);
    if (!preset) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    preset->setContext(project.presetContext());
    const std::optional<QList<Tebik::FloatVector>> firs = DefaultCrossoverFir::designed(*preset, project);
    if (!firs) {
        std::fprintf(stderr, "the FIRs of %s were not designed\n", qPrintable(path));
        return false;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = in.readAll();
    in.close();

    // The outputs' "fir" items in output order; an output without a generated FIR keeps its line.
    int position = 0;
    for (const Tebik::FloatVector &taps : *firs) {
        const int open = text.indexOf("<fir>", position);
        const int lineStart = open < 0 ? open : text.indexOf('\n', open);
        const int close = lineStart < 0 ? lineStart : text.indexOf("</fir>", lineStart);
        if (close < 0) {
            std::fprintf(stderr, "%s has fewer coefficient lists than outputs\n", qPrintable(path));
            return false;
        }
        if (!taps.isEmpty()) {
            const int lineEnd = text.lastIndexOf('\n', close);
            int indentEnd = lineStart + 1;
            while (indentEnd < text.size() && text.at(indentEnd) == ' ')
                ++indentEnd;
            const QByteArray indent = text.mid(lineStart + 1, indentEnd - lineStart - 1);
            text.replace(lineStart + 1, lineEnd - lineStart - 1, indent + coefficientLine(taps));
        }
        position = text.indexOf("</fir>", lineStart);
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush()) {
        out.cancelWriting();
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    if (!out.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: writedefaultfirs <folder of the default presets>\n");
        return 2;
    }
    Tebil::registerDeveloperPresetDescriptions();
    Tebil::registerDeveloperPresetListChecks();
    const Tebil::DCRUniversal repository;
    QTemporaryDir dir;
    const std::unique_ptr<Tebil::DbManager> project =
        Tebil::DbManager::createWorkingProject(&repository, nullptr, dir.filePath(QStringLiteral("project")));
    if (!project)
        return 1;
    // The Designer's model sets the project up for each device type as a new project of it.
    PresetManager designer(&repository, project.get(), 16);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const DefaultCrossoverFir::File &file : DefaultCrossoverFir::files()) {
        designer.switchDeviceType(file.deviceType);
        if (!rewrite(folder.filePath(file.name), repository, *project))
            return 1;
    }
    return 0;
}
