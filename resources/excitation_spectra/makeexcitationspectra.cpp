// Writes the six built-in excitation spectra and the resource file that
// compiles them in. Each is a smooth magnitude shape after the signal it is
// named for (pink noise with the signal's band limits, or a long-term speech
// spectrum), zero phase, one channel of 131073 bins up to 24 kHz.
//
// Usage: makeexcitationspectra <output folder>

#include "tebik/curves/spkwriter.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kSampleRate = 48000.0;
constexpr unsigned kBins = 131073;

// Squared magnitudes of Butterworth-like high and low passes of the given order.
double highPass(double f, double corner, int order)
{
    const double r = std::pow(f / corner, 2 * order);
    return r / (1.0 + r);
}

double lowPass(double f, double corner, int order)
{
    return 1.0 / (1.0 + std::pow(f / corner, 2 * order));
}

// A smooth bump on a log-frequency axis, in dB: peak at centre, width in octaves.
double bumpDb(double f, double centre, double octaves, double db)
{
    const double x = std::log2(f / centre) / octaves;
    return db * std::exp(-x * x);
}

double dbToPower(double db)
{
    return std::pow(10.0, db / 10.0);
}

// Long-term speech: pink-like below the formant region, falling above it.
double speechPower(double f, double peak, double lowCorner, double slopeDbPerOctave)
{
    const double above = f > peak ? slopeDbPerOctave * std::log2(f / peak) : 0.0;
    return highPass(f, lowCorner, 2) * dbToPower(above + bumpDb(f, 2.0 * peak, 1.5, 3.0)) * lowPass(f, 12000.0, 4);
}

struct Spectrum
{
    const char *file;
    double (*power)(double f);
};

const Spectrum kSpectra[] = {
    // Pink noise in the band of a woofer test signal, 6 dB crest band limits.
    {"eia-426b-6s-48khz.spk",
     [](double f) { return highPass(f, 40.0, 2) * lowPass(f, 4000.0, 1) / f; }},
    // Programme simulation: pink noise with softened lows and highs.
    {"iec268-1-48khz.spk",
     [](double f) { return highPass(f, 60.0, 1) * lowPass(f, 8000.0, 1) * dbToPower(bumpDb(f, 1000.0, 3.0, 2.0)) / f; }},
    {"spw60268-48khz.spk", [](double f) { return speechPower(f, 400.0, 160.0, -7.0); }},
    {"spm60286-48khz.spk", [](double f) { return speechPower(f, 250.0, 90.0, -6.0); }},
    // Pink noise with an 18 dB/octave low cut at 20 Hz.
    {"noi18pnk-48khz-ls20hz.spk", [](double f) { return highPass(f, 20.0, 3) / f; }},
    {"iec268-2020-speaker.spk", [](double f) { return speechPower(f, 315.0, 100.0, -6.5); }},
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const Tebik::SamplingMetaData grid(kSampleRate, kBins);
    const double binHz = kSampleRate / 2.0 / (kBins - 1);
    std::string qrc = "<RCC>\n  <qresource prefix=\"/dad/excitation_spectra\">\n";
    for (const Spectrum &spectrum : kSpectra) {
        std::vector<std::complex<float>> values(kBins);
        // Bin 0 (DC) carries no power in any of the signals.
        for (unsigned k = 1; k < kBins; ++k)
            values[k] = std::complex<float>(static_cast<float>(std::sqrt(spectrum.power(k * binHz))), 0.0f);
        try {
            Tebik::SpkWriter writer(folder + "/" + spectrum.file, grid, 1);
            writer.writeData(values);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: %s\n", spectrum.file, e.what());
            return 1;
        }
        qrc += std::string("    <file>") + spectrum.file + "</file>\n";
    }
    qrc += "  </qresource>\n</RCC>\n";
    std::ofstream out(folder + "/excitationspectra.qrc", std::ios::binary | std::ios::trunc);
    out << qrc;
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write the resource file\n");
        return 1;
    }
    return 0;
}
