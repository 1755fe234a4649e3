#pragma once
// Small SPK images for tests that store spectra.

#include "tebik/curves/spkwriter.h"

#include <QByteArray>

#include <complex>
#include <memory>
#include <sstream>
#include <vector>

namespace SpkFixture {

//! One channel of 17 points at 48 kHz, all of value v.
inline QByteArray constantSpk(float v)
{
    auto stream = std::make_shared<std::ostringstream>();
    Tebik::SpkWriter writer(stream, Tebik::SamplingMetaData(48000.0, 17), 1);
    writer.writeData(std::vector<std::complex<float>>(17, std::complex<float>(v, 0.0f)));
    const std::string bytes = stream->str();
    return QByteArray(bytes.data(), int(bytes.size()));
}

} // namespace SpkFixture
