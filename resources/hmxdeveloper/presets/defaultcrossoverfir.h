#pragma once

// The crossover FIR coefficients stored in "default-vx4.xml" and
// "default-xover.xml". Each is a windowed-sinc band pass between the
// output's two crossover edges (a low pass when the output is low-pass-only),
// delayed by half its length so that the automatic pre-FIR delay of the
// default target latency lines the outputs up, and shaped by a Blackman
// window of the same centre. Everything is computed in double precision from
// the parameters below, so the values are the same on every machine; the
// test of the default presets recomputes them and compares.
//
// The preset files store the taps last tap first. After a change here,
// writedefaultfirs (built with the tests) rewrites them in both files.

#include <cmath>
#include <vector>

namespace DefaultCrossoverFir {

struct Band
{
    int taps;
    double lowerHz;    //!< ignored when lowPassOnly
    double upperHz;
    bool lowPassOnly;
};

constexpr double sampleRate = 48000.0;

inline double sincLowPass(double cutoffHz, double n)
{
    const double fc = cutoffHz / sampleRate;
    if (n == 0.0)
        return 2.0 * fc;
    const double pi = 3.14159265358979323846;
    return std::sin(2.0 * pi * fc * n) / (pi * n);
}

//! The taps in time order, first tap first.
inline std::vector<float> design(const Band &band)
{
    const double pi = 3.14159265358979323846;
    const int n = band.taps;
    const double centre = n / 2;
    std::vector<float> taps(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double t = k - centre;
        double ideal = sincLowPass(band.upperHz, t);
        if (!band.lowPassOnly)
            ideal -= sincLowPass(band.lowerHz, t);
        const double phase = 2.0 * pi * k / n;
        const double window = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
        taps[static_cast<size_t>(k)] = static_cast<float>(ideal * window);
    }
    return taps;
}

//! The taps as the preset stores them, last tap first.
inline std::vector<float> stored(const Band &band)
{
    std::vector<float> taps = design(band);
    return std::vector<float>(taps.rbegin(), taps.rend());
}

//! Outputs 0 to 3 of "default-vx4.xml".
inline std::vector<Band> vx4Bands()
{
    return {{512, 1000.0, 200.0, true}, {512, 200.0, 1000.0, false}, {512, 1000.0, 5000.0, false},
            {512, 5000.0, 22000.0, false}};
}

//! Outputs 0 to 2 (LF, MF, HF) of "default-xover.xml".
inline std::vector<Band> xoverBands()
{
    return {{1280, 1000.0, 500.0, true}, {512, 500.0, 3000.0, false}, {256, 3000.0, 22000.0, false}};
}

} // namespace DefaultCrossoverFir
