#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

class QDomNode;

namespace Tebik {
class DPreset;
}

namespace Tebil {
class SignalFlowSim;
}

/*!
 * Writes the FIR data file of a VX4 preset: for each mapped VX4 channel the
 * taps of its Designer output, normalised to a 0 dB passband, with that
 * output's gain, delay and limiter values. Stateless.
 */
class Vx4FirExporter
{
public:
    /*!
     * Writes the file at \a path, enciphered or as plain XML. Throws
     * Tebik::Exception, with nothing written, when the preset cannot give a
     * complete document or the file cannot be written.
     */
    static void exportToFile(const Tebik::DPreset &preset, const QString &path, Tebil::SignalFlowSim *simulation,
                             bool encipher);
    //! The document; throws Tebik::Exception for a preset that cannot give one.
    static QByteArray buildXml(const Tebik::DPreset &preset, Tebil::SignalFlowSim *simulation,
                               const QList<int> &outputMap);
    /*!
     * The gain in dB taken out of each output's taps: its FIR's passband
     * peak (\a firGain, dB), raised for all by the headroom the output with
     * the largest tap (\a peakTap, linear; the lowest output on a tie) would
     * otherwise exceed 1.0 by.
     */
    static QMap<int, float> channelGains(QMap<int, float> firGain, const QMap<int, float> &peakTap);
    //! /device/output-map[0..3].
    static QList<int> outputMap(const Tebik::DPreset &preset);
};

//! Appends <tag unit="unit">text</tag> to \a parent; no unit attribute for an empty unit.
void appendTextElement(QDomNode parent, const QString &tag, const QString &unit, const QString &text);
