#include "tebil/cus/cusconjsonshape.h"

#include <cereal/details/helpers.hpp>

namespace Tebil {
namespace Cus {

void checkJsonShape(const std::string &text, int maxNesting, const char *what)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '{')
        throw cereal::Exception(std::string(what) + ": the root is not an object");
    int depth = 0;
    bool inString = false;
    for (size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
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
