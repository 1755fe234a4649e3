#pragma once

#include <string>

namespace Tebil {
namespace Cus {

/*!
 * Rejects JSON text the archive would otherwise take or choke on: a root
 * that is not an object (the archive also iterates arrays) and nesting
 * deeper than maxNesting, which would run the recursive parser off the stack,
 * and number literals longer than any number needs (64 characters) or far
 * outside the range of a double, which the archive's number parser
 * mishandles; and text that is no JSON at all, with the parser's reason as
 * every JSON reader gives it ("Failed parsing JSON:" and the reason).
 * Brackets and digits inside strings do not count. Throws cereal::Exception
 * whose text starts with what.
 */
void checkJsonShape(const std::string &text, int maxNesting, const char *what);

} // namespace Cus
} // namespace Tebil
