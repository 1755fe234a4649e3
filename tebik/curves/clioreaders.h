#pragma once

#include "tebik/dsp/samplingmetadata.h"

#include <QtGlobal>

#include <complex>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tebik {

//! A CLIO ".mls" file that cannot be read.
class ClioMlsReadError : public std::runtime_error
{
public:
    explicit ClioMlsReadError(const std::string &message);
};

//! A CLIO Pocket ".crp" file that cannot be read.
class ClioCrpReadError : public std::runtime_error
{
public:
    explicit ClioCrpReadError(const std::string &message);
};

/*!
 * Reads the spectrum of a CLIO MLS file: version, array size and sample rate
 * from the header, then the first M/2 + 1 real and imaginary parts of the
 * stored arrays. The constructor reads the header and throws
 * ClioMlsReadError when it is unusable; readData() is called once.
 */
class ClioMlsReader
{
public:
    explicit ClioMlsReader(const std::string &path);
    //! The same over bytes the caller supplies.
    explicit ClioMlsReader(std::unique_ptr<std::istream> stream);

    //! M/2 + 1 values.
    std::vector<std::complex<float>> readData();

    SamplingMetaData sampling;

private:
    void readHeader();

    std::unique_ptr<std::istream> mStream;
    quint32 mArraySize = 0;
};

//! The header block of a CLIO Pocket chirp file (the fields the reader uses).
struct ClioCrpHeader
{
    quint32 chirpSize = 0;
    quint32 sampleRate = 0;
    quint8 windowMode = 0;
    quint32 windowStart = 0;
    quint32 windowStop = 0;
};

/*!
 * Reads a CLIO Pocket chirp file: C time samples that are windowed (plain,
 * or "Auto HalfHann" falling from the peak) and transformed into C/2 + 1
 * bins. The constructor reads the header and throws ClioCrpReadError when
 * it is unusable; readData() is called once.
 */
class ClioCrpReader
{
public:
    explicit ClioCrpReader(const std::string &path);
    //! The same over bytes the caller supplies.
    explicit ClioCrpReader(std::unique_ptr<std::istream> stream);

    //! C/2 + 1 values, the unscaled transform of the windowed samples.
    std::vector<std::complex<float>> readData();
    SamplingMetaData samplingMetaData() const;
    //! C weights for \a samples (which must hold C values).
    std::vector<float> analysisWindow(const std::vector<float> &samples) const;

    const ClioCrpHeader &header() const { return mHeader; }

private:
    void readHeader();

    std::unique_ptr<std::istream> mStream;
    ClioCrpHeader mHeader;
};

} // namespace Tebik
