/*
 * Converts one control value between its QVariant form and a JSON text, with the control type
 * choosing the C++ type that cereal writes or reads. The type is not taken from the text, so
 * reading needs the same type that was used for writing. Mute and level-meter values bypass the
 * archive in both directions.
 */
#include "tebil/cus/cusconvaluejson.h"

#include "tebil/cus/cusconjsonshape.h"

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

template <class T>
QString write(const T &value)
{
    std::ostringstream out;
    {
        // The archive writes the closing brace of the root object in its destructor. The inner
        // block ends its life before out.str() is taken; without it the text would be cut short.
        cereal::JSONOutputArchive archive(out);
        archive(value);
    }
    return QString::fromStdString(out.str());
}

template <class T>
T read(JsonTextArchive &json)
{
    // Value-initialised, so a plain int starts at 0 and not at an indeterminate value.
    T value{};
    json.archive()(value);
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
    // This first switch settles the kinds that need no text before a parser exists. The empty text
    // stored for a mute is not valid JSON and would throw below.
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
    JsonTextArchive json(text.toStdString(), maxNesting, "Custom-control value JSON");
    switch (type) {
    case Tebik::CusConCtlType::Gain:
        return QVariant::fromValue(read<Tebik::CusConGainValue>(json));
    case Tebik::CusConCtlType::Delay:
        return QVariant(read<int>(json));
    default:
        return QVariant::fromValue(read<Tebik::CusConEqValue>(json));
    }
}

} // namespace Cus
} // namespace Tebil
