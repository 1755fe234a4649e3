#include "tebik/curves/measurementstream.h"

#include <algorithm>
#include <vector>

namespace Tebik {
namespace MeasurementStream {

std::unique_ptr<std::istream> openBinary(const std::string &path)
{
    auto file = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
    if (!file->is_open())
        return nullptr;
    return file;
}

std::optional<qint64> length(std::istream &stream)
{
    const std::ios::iostate state = stream.rdstate();
    stream.clear();
    const std::streampos here = stream.tellg();
    std::optional<qint64> result;
    if (here != std::streampos(-1)) {
        stream.seekg(0, std::ios::end);
        const std::streampos end = stream.tellg();
        if (end != std::streampos(-1))
            result = static_cast<qint64>(end);
        stream.clear();
        stream.seekg(here);
    }
    stream.clear(state);
    return result;
}

unsigned stateNumber(std::ios::iostate state)
{
    return ((state & std::ios::eofbit) ? 1u : 0u) | ((state & std::ios::failbit) ? 2u : 0u)
           | ((state & std::ios::badbit) ? 4u : 0u);
}

bool readInto(std::istream &stream, char *target, std::size_t size)
{
    std::vector<char> buffer(size);
    stream.read(buffer.data(), static_cast<std::streamsize>(size));
    const std::size_t got = static_cast<std::size_t>(std::max<std::streamsize>(stream.gcount(), 0));
    std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got), target);
    return got == size;
}

} // namespace MeasurementStream
} // namespace Tebik
