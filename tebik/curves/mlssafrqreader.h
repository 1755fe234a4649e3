#pragma once

#include "tebik/dsp/samplingmetadata.h"

#include <complex>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tebik {

//! An MLSSA frequency-domain file that cannot be read.
class MlssaReadError : public std::runtime_error
{
public:
    explicit MlssaReadError(const std::string &message);
};

/*!
 * Reads an MLSSA ".frq" file: tag, bin spacing in kHz and bin count, then
 * the bins as float pairs in thousandths. The constructor reads the header
 * and throws MlssaReadError when it is unusable; readData() is called once.
 */
class MlssaFrqReader
{
public:
    explicit MlssaFrqReader(const std::string &path);
    //! The same over bytes the caller supplies (a null stream cannot be opened).
    explicit MlssaFrqReader(std::unique_ptr<std::istream> stream);

    //! Exactly sampling.nSamples values; bins missing from a short file are 0.
    std::vector<std::complex<float>> readData();

    SamplingMetaData sampling;

private:
    void readHeader();

    std::unique_ptr<std::istream> mStream;
};

} // namespace Tebik
