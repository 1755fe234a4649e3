/*
 * Writes the FIRs of the outputs mapped to up to four VX4 channels as an XML document, enciphered
 * on request. exportToFile reads the map and hands it to buildXml, which first measures each
 * mapped output, then lets channelGains shift all gains together, and only then writes the
 * channels with taps scaled by those gains. The document is complete before the file is opened, so
 * a preset that is refused throws without touching the file.
 */
#include "tebil/designer/vx4firexporter.h"

#include "tebil/curves/signalflowsim.h"

#include "tebik/config/presetcipher.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/util/exception.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDomDocument>
#include <QMap>
#include <QSaveFile>

#include <cmath>

namespace {

QString vx4Text(const char *text)
{
    return QCoreApplication::translate("Vx4FirExporter", text);
}

// Six significant digits with a decimal point whatever the system locale, since QString::number
// ignores it; 0.000012345678 becomes 1.23457e-05.
QString gText(double value)
{
    return QString::number(value, 'g', 6);
}

Tebik::TIAddr vx4OutputAddr(int output, const QString &tag)
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("output"), output, tag};
}

//! The item's value; a missing item refuses the export.
QVariant requiredValue(const Tebik::DPreset &preset, const Tebik::TIAddr &addr)
{
    if (!preset.contains(addr))
        throw Tebik::Exception(vx4Text("The preset has no \"%1\".").arg(addr.toString()));
    return preset.value(addr);
}

QVariant outputValue(const Tebik::DPreset &preset, int output, const char *path)
{
    // The path is relative to the output and grows the address one tag at a time, so
    // "peaklimiter/threshold-vpk" adds two levels.
    Tebik::TIAddr addr{QStringLiteral("device"), QStringLiteral("output"), output};
    for (const QString &tag : QString::fromLatin1(path).split(QLatin1Char('/')))
        addr = Tebik::TIAddr{addr, tag};
    return requiredValue(preset, addr);
}

} // namespace

void appendTextElement(QDomNode parent, const QString &tag, const QString &unit, const QString &text)
{
    // QDomNode is a handle to shared data, so appending to the by-value parent changes the
    // caller's tree.
    QDomDocument document = parent.ownerDocument();
    QDomElement element = document.createElement(tag);
    if (!unit.isEmpty())
        element.setAttribute(QStringLiteral("unit"), unit);
    parent.appendChild(element);
    element.appendChild(document.createTextNode(text));
}

// Raises all gains by one common amount, which keeps the level differences between outputs. Both
// maps must have the same keys, and the peak taps must be above zero for the logarithm.
QMap<int, float> Vx4FirExporter::channelGains(QMap<int, float> firGain, const QMap<int, float> &peakTap)
{
    if (firGain.isEmpty())
        return firGain;
    // QMap walks the outputs in ascending order; only a strictly larger tap
    // moves the choice, so the lowest output wins a tie.
    int m = peakTap.firstKey();
    for (auto it = peakTap.cbegin(); it != peakTap.cend(); ++it) {
        if (it.value() > peakTap.value(m))
            m = it.key();
    }
    // For a largest tap of 0.5 (-6.02 dB) and a gain of -10 dB this is 3.98 dB. The raised gain of
    // -6.02 dB then scales that tap to 1.0 instead of about 1.58.
    const float headroom = 20.0f * std::log10(peakTap.value(m)) - firGain.value(m);
    // Gains are never lowered: an output whose largest tap already scales to 1.0 or less leaves
    // them as they are.
    const float shift = headroom > 0.0f ? headroom : 0.0f;
    for (auto it = firGain.begin(); it != firGain.end(); ++it)
        it.value() += shift;
    return firGain;
}

QList<int> Vx4FirExporter::outputMap(const Tebik::DPreset &preset)
{
    QList<int> map;
    for (int k = 0; k < 4; ++k) {
        const Tebik::TIAddr addr{QStringLiteral("device"), QStringLiteral("output-map"), k};
        // A missing entry becomes -1, so the list has four places and the position remains the VX4
        // channel number.
        map << (preset.contains(addr) ? preset.value(addr).toInt() : -1);
    }
    return map;
}

QByteArray Vx4FirExporter::buildXml(const Tebik::DPreset &preset, Tebil::SignalFlowSim *simulation,
                                    const QList<int> &outputMap)
{
    QMap<int, float> firGain;
    QMap<int, float> peakTap;
    QMap<int, QList<float>> taps;
    for (int ch : outputMap) {
        // One output may serve several channels; it is measured once and its values are shared.
        if (ch < 0 || firGain.contains(ch))
            continue;
        const Tebik::TIAddr output{QStringLiteral("device"), QStringLiteral("output"), ch};
        // Addresses count outputs from 0, the messages from 1.
        if (!preset.contains(output))
            throw Tebik::Exception(vx4Text("The preset has no output %1.").arg(ch + 1));
        const QList<float> list = Tebik::floatList(requiredValue(preset, vx4OutputAddr(ch, QStringLiteral("fir"))));
        // The peak comes from the simulation's filter, while the taps come from the preset.
        // Without a simulation the filter is null and the export is refused below.
        const Tebik::FirFilter *filter =
            simulation ? simulation->firFilter({Tebil::FullCurveId::Fir, Tebil::FullCurveId::Output, ch}) : nullptr;
        const float peak = filter ? filter->peakMagnitude() : 0.0f;
        // Without taps or passband the normalisation would write NaN coefficients.
        if (list.isEmpty() || !filter || !(peak > 0.0f) || !std::isfinite(peak))
            throw Tebik::Exception(vx4Text("The FIR of output %1 has no taps or no passband.").arg(ch + 1));
        float largest = 0.0f;
        for (float tap : list)
            largest = std::max(largest, std::fabs(tap));
        // Taps that are all zero would put log10(0), minus infinity, into the common shift.
        if (!(largest > 0.0f))
            throw Tebik::Exception(vx4Text("The FIR of output %1 has no taps or no passband.").arg(ch + 1));
        firGain.insert(ch, 20.0f * std::log10(peak));
        peakTap.insert(ch, largest);
        taps.insert(ch, list);
    }
    if (firGain.isEmpty())
        throw Tebik::Exception(vx4Text("No VX4 channel is mapped to an output."));

    // Has to wait until every mapped output is measured, because the loudest tap among them sets
    // the shift for all.
    firGain = channelGains(firGain, peakTap);

    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = document.createElement(QStringLiteral("vx4-firdata"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    document.appendChild(root);
    appendTextElement(root, QStringLiteral("name"), QString(),
                      requiredValue(preset, Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString());
    appendTextElement(
        root, QStringLiteral("samplingrate"), QString(),
        requiredValue(preset, Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("samplerate")}).toString());

    // The number written is the channel's place in the map, not the output. A map of 2, -1, 2, 0
    // yields channels 0, 2 and 3, the first two with the same coefficients.
    for (int k = 0; k < outputMap.size() && k < 4; ++k) {
        const int ch = outputMap.at(k);
        if (ch < 0)
            continue;
        const float g = firGain.value(ch);
        // Takes a gain of g dB out of the taps: 20 dB gives a factor of 0.1, -20 dB a factor of
        // 10.
        const float factor = std::exp(-g * 0.115129255f);
        QString coefficients;
        const QList<float> &list = taps[ch];
        // The taps are written last to first, one per line, so the order in the file is the
        // reverse of the preset's.
        for (auto it = list.crbegin(); it != list.crend(); ++it)
            coefficients += gText(double(*it * factor)) + QLatin1Char('\n');

        const QVariant extgain = outputValue(preset, ch, "extgain");
        const double threshold = outputValue(preset, ch, "peaklimiter/threshold-vpk").toDouble();
        const QVariant impedance = outputValue(preset, ch, "impedance");

        QDomElement channel = document.createElement(QStringLiteral("channel-data"));
        channel.setAttribute(QStringLiteral("number"), QString::number(k));
        root.appendChild(channel);
        // Adds back the gain g that the factor took out of the coefficients, including the common
        // shift. The two must use the same g, or the channel's overall level changes. An extgain
        // of 32 with g = 6 gives 6.
        appendTextElement(channel, QStringLiteral("passband-gain"), QStringLiteral("dB"),
                          gText(double(extgain.toFloat() + g - 32.0f)));
        appendTextElement(channel, QStringLiteral("downsampling"), QString(), QStringLiteral("1"));
        appendTextElement(channel, QStringLiteral("pre-delay"), QString(), outputValue(preset, ch, "delay").toString());
        QDomElement limiter = document.createElement(QStringLiteral("limiter"));
        limiter.setAttribute(QStringLiteral("reference"), QStringLiteral("amp-output"));
        channel.appendChild(limiter);
        appendTextElement(limiter, QStringLiteral("amp-gain"), QStringLiteral("dB"), extgain.toString());
        appendTextElement(limiter, QStringLiteral("amp-rms-power"), QStringLiteral("W"),
                          outputValue(preset, ch, "maxw").toString());
        appendTextElement(limiter, QStringLiteral("speaker-rms-power"), QStringLiteral("W"),
                          outputValue(preset, ch, "rmslimiter/powerthreshold").toString());
        appendTextElement(limiter, QStringLiteral("speaker-rms-time"), QStringLiteral("s"),
                          outputValue(preset, ch, "rmslimiter/timeconstant").toString());
        // Power of a sine with this peak voltage, V² / (2R): a threshold of 40 across an impedance
        // of 8 gives 1600 / 16 = 100.
        appendTextElement(limiter, QStringLiteral("speaker-peak-power"), QStringLiteral("W"),
                          gText(threshold * threshold / (impedance.toDouble() * 2.0)));
        appendTextElement(limiter, QStringLiteral("impedance"), QString(), impedance.toString());
        appendTextElement(channel, QStringLiteral("coeffs"), QString(), coefficients);
    }
    return document.toByteArray(1);
}

void Vx4FirExporter::exportToFile(const Tebik::DPreset &preset, const QString &path, Tebil::SignalFlowSim *simulation,
                                  bool encipher)
{
    const QList<int> map = outputMap(preset);
    qDebug() << "Exporting to" << path << ", mapping:" << map;
    const QByteArray document = buildXml(preset, simulation, map);
    const QByteArray content = encipher ? Tebik::PresetCipher::encrypt(document) : document;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    // A short write counts as a failure, measured against the bytes actually sent, which
    // enciphering may have changed.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush()) {
        // Read before cancelWriting, which sets an error text of its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Tebik::Exception(vx4Text("Failed writing \"%1\": %2").arg(path, reason));
    }
    // The replacement of the target happens here and can still fail after all bytes were written.
    if (!file.commit())
        throw Tebik::Exception(vx4Text("Failed writing \"%1\": %2").arg(path, file.errorString()));
}
