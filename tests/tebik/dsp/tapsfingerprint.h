#pragma once
// A fingerprint of designed FIR taps, shared by the crossover design's test and
// benchmark: equal fingerprints mean bit-identical taps.

#include "tebik/dsp/filters/firfilter.h"

#include <QtGlobal>

#include <cstring>
#include <memory>
#include <vector>

namespace DspTest {

//! FNV-1a over the bytes of every tap of every filter, in order.
inline quint64 tapsFingerprint(const std::vector<std::unique_ptr<Tebik::FirFilter>> &firs)
{
    quint64 h = 1469598103934665603ull;
    for (const auto &fir : firs) {
        for (float t : fir->taps()) {
            quint32 bits;
            std::memcpy(&bits, &t, sizeof bits);
            for (int i = 0; i < 4; ++i) {
                h ^= (bits >> (8 * i)) & 0xFFu;
                h *= 1099511628211ull;
            }
        }
    }
    return h;
}

} // namespace DspTest
