#pragma once

#include <memory>
#include <sstream>
#include <string>

namespace cereal {
class JSONInputArchive;
}

namespace Tebil {
namespace Cus {

/*!
 * The archive over one JSON text, for the readers of our JSON files and
 * texts. The text is parsed once, by the archive, and only after a scan has
 * rejected what the archive would otherwise take or choke on: a root that is
 * not an object (the archive also iterates arrays) and nesting deeper than
 * maxNesting, which would run the recursive parser off the stack, and number
 * literals longer than any number needs (64 characters) or far outside the
 * range of a double, which the archive's number parser mishandles. Brackets
 * and digits inside strings do not count. Text that is no JSON at all gets
 * the parser's reason as every JSON reader gives it ("Failed parsing JSON:"
 * and the reason). Throws cereal::Exception whose text starts with what.
 */
class JsonTextArchive
{
public:
    JsonTextArchive(const std::string &text, int maxNesting, const char *what);
    ~JsonTextArchive();
    JsonTextArchive(const JsonTextArchive &) = delete;
    JsonTextArchive &operator=(const JsonTextArchive &) = delete;

    cereal::JSONInputArchive &archive() { return *mArchive; }

private:
    //! The archive's stream: it refers to it as long as it lives.
    std::istringstream mText;
    std::unique_ptr<cereal::JSONInputArchive> mArchive;
};

} // namespace Cus
} // namespace Tebil
