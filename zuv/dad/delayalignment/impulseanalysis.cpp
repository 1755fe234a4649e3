/*
 * Turns a transfer function into the time at which a source's sound starts. removeLatency cancels
 * the delay in the phase, impulseEnergy goes back to the time domain and squares, and
 * impulseStartIndex finds the onset. analyseImpulse chains them and adds the latency back, so the
 * start and the time axis share one origin.
 */
#include "zuv/dad/delayalignment/impulseanalysis.h"

#include "tebik/dsp/kernels/realfft.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace Zuv {
namespace Dad {

std::vector<std::complex<float>> removeLatency(const std::vector<std::complex<double>> &response, double latency)
{
    std::vector<std::complex<float>> bins(response.size());
    for (std::size_t k = 0; k < response.size(); ++k) {
        const std::complex<double> shift = std::polar(1.0, double(k) * kImpulseAngularStep * latency);
        bins[k] = std::complex<float>(response[k]) * std::complex<float>(shift);
    }
    return bins;
}

std::vector<double> impulseEnergy(const std::vector<std::complex<float>> &bins)
{
    // Each thread builds its own transform on first use, so parallel calls share no FFT state.
    static thread_local Tebik::RealFft fft(kImpulseBins);
    std::vector<std::complex<float>> padded(bins);
    // Missing high bins become zero and surplus ones are cut, as the transform is set up for
    // kImpulseBins.
    padded.resize(kImpulseBins);
    const std::vector<float> samples = fft.inverse(padded);
    std::vector<double> energies(samples.size());
    std::transform(samples.cbegin(), samples.cend(), energies.begin(), [](float s) { return double(s) * s; });
    return energies;
}

int impulseStartIndex(const std::vector<double> &energies)
{
    if (energies.empty())
        return 0;
    // The factor is 0.01. The comparison below is strict, so an all-zero response has no hit and
    // yields 0.
    const double threshold = *std::max_element(energies.cbegin(), energies.cend()) * std::pow(10.0, -20.0 / 10.0);
    const auto first = std::find_if(energies.cbegin(), energies.cend(), [threshold](double e) { return e > threshold; });
    return first == energies.cend() ? 0 : int(first - energies.cbegin());
}

ImpulseAnalysis analyseImpulse(const std::vector<std::complex<double>> &response, double latency)
{
    ImpulseAnalysis analysis;
    const std::vector<std::complex<float>> bins = removeLatency(response, latency);
    analysis.phases.reserve(int(bins.size()));
    for (const std::complex<float> &x : bins)
        analysis.phases.append(double(std::atan2(x.imag(), x.real()) / float(M_PI / 180.0)));
    const std::vector<double> energies = impulseEnergy(bins);
    analysis.energies = QVector<double>(energies.cbegin(), energies.cend());
    analysis.times.reserve(kImpulseSamples);
    for (int n = 0; n < kImpulseSamples; ++n)
        analysis.times.append(1000.0 * n / kImpulseSampleRate + 1000.0 * latency);
    // Index 480 with a latency of 0.005 s gives 10 + 5 = 15 ms.
    analysis.startMs = impulseStartIndex(energies) * 1000.0 / kImpulseSampleRate + 1000.0 * latency;
    qDebug().noquote() << "Impulse Start @" << analysis.startMs;
    return analysis;
}

} // namespace Dad
} // namespace Zuv
