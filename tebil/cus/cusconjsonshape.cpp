#include "tebil/cus/cusconjsonshape.h"

#include <cereal/details/helpers.hpp>

namespace Tebil {
namespace Cus {

void checkJsonShape(const std::string &text, int maxNesting, const char *what)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '{')
        throw cereal::Exception(std::string(what) + ": the root is not an object");
    // The archive's number parser reads past its own tables on literals of
    // hundreds of digits; no number this program writes is longer than 25.
    constexpr size_t maxNumberLength = 64;
    int depth = 0;
    bool inString = false;
    size_t numberLength = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        const bool numberChar = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        numberLength = numberChar ? numberLength + 1 : 0;
        if (numberLength > maxNumberLength)
            throw cereal::Exception(std::string(what) + ": a number is too long");
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxNesting)
                throw cereal::Exception(std::string(what) + ": nested too deeply");
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
}

} // namespace Cus
} // namespace Tebil
