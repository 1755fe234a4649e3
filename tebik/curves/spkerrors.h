#pragma once

#include <stdexcept>
#include <string>

namespace Tebik {

//! An SPK file or blob that cannot be read.
class SpkReadError : public std::runtime_error
{
public:
    explicit SpkReadError(const std::string &message);
};

//! An SPK file or blob that cannot be written.
class SpkWriteError : public std::runtime_error
{
public:
    explicit SpkWriteError(const std::string &message);
};

} // namespace Tebik
