#include "zuv/scripts/dadrunresults.h"

#include "zuv/dad/spectrumexport.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/filenames.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace Zuv {

namespace {

const char *const scriptBiquadTypeNames[] = {
    "Low Pass 6",  "Low Pass 12",  "High Pass 6",   "High Pass 12", "Bell",       "Low Shelf 6",
    "Low Shelf 12", "High Shelf 6", "High Shelf 12", "Allpass 6",    "Allpass 12",
};

} // namespace

QString scriptOutputDir()
{
    return QDir::current().filePath(QStringLiteral("out"));
}

QString resultFileName(const QString &name, int index)
{
    return QStringLiteral("result-%1-%2.json")
        .arg(index, 3, 10, QLatin1Char('0'))
        .arg(Tebik::sanitizeFileName(name));
}

QString eqSpkFileName(int index, int combination)
{
    return QStringLiteral("eq-%1-%2.spk").arg(index, 3, 10, QLatin1Char('0')).arg(combination, 3, 10, QLatin1Char('0'));
}

QString biquadTypeName(int type)
{
    if (type < 0 || type >= int(std::size(scriptBiquadTypeNames)))
        return QString();
    return QString::fromLatin1(scriptBiquadTypeNames[type]);
}

QJsonArray eqsToJson(const Tebik::BiquadFitResult &biquads, QJsonArray array)
{
    for (const std::shared_ptr<Tebik::BiquadFilter> &biquad : biquads) {
        if (!biquad)
            continue;
        const Tebik::BiquadParam &p = biquad->param();
        const Tebik::BiquadFilter::Coefficients &c = biquad->coefficients();
        array.append(QJsonObject{{QStringLiteral("freq"), p.frequency},
                                 {QStringLiteral("gain"), p.gain},
                                 {QStringLiteral("q"), p.quality},
                                 {QStringLiteral("type"), biquadTypeName(p.eqtype)},
                                 {QStringLiteral("coeffs"), QJsonArray{c.a1, c.a2, c.b0, c.b1, c.b2}}});
    }
    return array;
}

bool writeIndentedJson(const QString &path, const QJsonObject &document)
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly)
                   && file.write(QJsonDocument(document).toJson(QJsonDocument::Indented)) >= 0 && file.flush();
    if (!written)
        file.cancelWriting();
    else
        written = file.commit();
    return written;
}

void writeResultFile(const QString &name, const QJsonArray &results, int index)
{
    const QString path = QDir(scriptOutputDir()).filePath(resultFileName(name, index));
    const QJsonObject document{{QStringLiteral("name"), name}, {QStringLiteral("results"), results}};
    if (!writeIndentedJson(path, document))
        throw Tebik::Exception(QStringLiteral("Could not write result file %1").arg(QDir::toNativeSeparators(path)));
}

Tebik::SamplingMetaData scriptEqGrid()
{
    return Tebik::SamplingMetaData(48000.0, 8193, 18.407769454627694, 0.0);
}

void writeEqSpk(const EqResult &eq, const QString &path)
{
    Tebik::SerialFilter chain(scriptEqGrid());
    for (const std::shared_ptr<Tebik::BiquadFilter> &biquad : eq.biquads) {
        if (biquad)
            chain.appendFilter(biquad);
    }
    Dad::writeFilterSpk(path, chain);
}

} // namespace Zuv
