#include "tebil/cus/cusconvaluejson.h"

#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/device/cuscon/cusconcereal.h"

#include <cereal/archives/json.hpp>

#include <sstream>
#include <string>

namespace Tebil {
namespace Cus {

namespace {

//! Far deeper than any value text; keeps the recursive parser off a hostile nesting.
constexpr int maxNesting = 32;

/*!
 * Rejects what the archive would otherwise take or choke on: a root that is
 * not an object (the archive also iterates arrays) and nesting beyond
 * maxNesting. Brackets inside strings do not count.
 */
void checkShape(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '{')
        throw cereal::Exception("Custom-control value JSON: the root is not an object");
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
                throw cereal::Exception("Custom-control value JSON: nested too deeply");
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
}

template <class T>
QString write(const T &value)
{
    std::ostringstream out;
    {
        cereal::JSONOutputArchive archive(out);
        archive(value);
    }
    return QString::fromStdString(out.str());
}

template <class T>
T read(const std::string &text)
{
    std::istringstream in(text);
    cereal::JSONInputArchive archive(in);
    T value{};
    archive(value);
    return value;
}

} // namespace

QString valueToJson(const QVariant &value, Tebik::CusConCtlType type)
{
    switch (type) {
    case Tebik::CusConCtlType::Gain:
        return write(value.value<Tebik::CusConGainValue>());
    case Tebik::CusConCtlType::Delay:
        return write(value.toInt());
    case Tebik::CusConCtlType::Mute:
    case Tebik::CusConCtlType::LevelMeter:
        return QString();
    default:
        return write(value.value<Tebik::CusConEqValue>());
    }
}

QVariant valueFromJson(const QString &text, Tebik::CusConCtlType type)
{
    switch (type) {
    case Tebik::CusConCtlType::Mute:
        return QVariant::fromValue(Tebik::CusConMuteValue::NoState);
    case Tebik::CusConCtlType::Gain:
    case Tebik::CusConCtlType::Delay:
    case Tebik::CusConCtlType::EqParametric:
        break;
    default:
        return QVariant();
    }
    const std::string utf8 = text.toStdString();
    checkShape(utf8);
    switch (type) {
    case Tebik::CusConCtlType::Gain:
        return QVariant::fromValue(read<Tebik::CusConGainValue>(utf8));
    case Tebik::CusConCtlType::Delay:
        return QVariant(read<int>(utf8));
    default:
        return QVariant::fromValue(read<Tebik::CusConEqValue>(utf8));
    }
}

} // namespace Cus
} // namespace Tebil
