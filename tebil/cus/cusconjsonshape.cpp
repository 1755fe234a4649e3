#include "tebil/cus/cusconjsonshape.h"

#include "tebik/preset/util/jsonjp.h"

#include <QString>

// The archive's header configures the parser (its flags, its assertions): included first, the parser
// asked for a failure's reason below parses exactly as the archive does.
#include <cereal/archives/json.hpp>
#include <rapidjson/error/en.h>
#include <rapidjson/istreamwrapper.h>
#include <rapidjson/reader.h>

#include <algorithm>

namespace Tebil {
namespace Cus {

namespace {

// The archive's number parser reads before its table of powers of ten for a
// literal far below the smallest double (888888.8888444403E-339), and past it
// far above the largest. Such a literal is zero or out of range as a double
// anyway, and no writer of these files makes one: only the order of
// magnitude of the literal's value is judged here (value = 0.d... x 10^order).
bool numberOutOfRange(const std::string &text, size_t begin, size_t end)
{
    size_t i = begin;
    if (i < end && (text[i] == '-' || text[i] == '+'))
        ++i;
    long order = 0;
    bool significant = false;
    bool fraction = false;
    for (; i < end && text[i] != 'e' && text[i] != 'E'; ++i) {
        const char c = text[i];
        if (c == '.') {
            fraction = true;
        } else if (c >= '1' && c <= '9') {
            if (!significant && !fraction)
                ++order;
            significant = true;
        } else if (c == '0') {
            if (significant && !fraction)
                ++order;
            else if (!significant && fraction)
                --order;
        }
    }
    if (!significant)
        return false;
    long exponent = 0;
    bool negative = false;
    if (i < end)
        ++i;
    if (i < end && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
        exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
    order += negative ? -exponent : exponent;
    return order < -324 || order > 310;
}

void checkShape(const std::string &text, int maxNesting, const char *what)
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
        if (!numberChar && numberLength > 0 && numberOutOfRange(text, i - numberLength, i))
            throw cereal::Exception(std::string(what) + ": a number is out of range");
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
    if (numberLength > 0 && numberOutOfRange(text, text.size() - numberLength, text.size()))
        throw cereal::Exception(std::string(what) + ": a number is out of range");
}

//! Where and why the parser stops on text, read from the same kind of stream as the archive's.
rapidjson::ParseResult parse(const std::string &text)
{
    std::istringstream in(text);
    rapidjson::IStreamWrapper stream(in);
    rapidjson::Reader reader;
    rapidjson::BaseReaderHandler<> ignored;
    return reader.Parse(stream, ignored);
}

} // namespace

JsonTextArchive::JsonTextArchive(const std::string &text, int maxNesting, const char *what)
    : mText(text)
{
    checkShape(text, maxNesting, what);
    try {
        mArchive = std::make_unique<cereal::JSONInputArchive>(mText);
    } catch (const cereal::RapidJSONException &) {
        // The archive meets a syntax error only as a failed assertion on the half-built document, which says
        // nothing of the file: the parser's own reason is what the user can act on. It is asked for only
        // here, so a readable text is parsed once.
        const rapidjson::ParseResult failure = parse(text);
        if (!failure.IsError())
            throw;
        const QString reason = QString::fromLatin1(rapidjson::GetParseError_En(failure.Code()));
        throw cereal::Exception(std::string(what) + ": "
                                + Tebik::jsonParseFailureText(reason, qint64(failure.Offset())).toStdString());
    }
}

JsonTextArchive::~JsonTextArchive() = default;

} // namespace Cus
} // namespace Tebil
