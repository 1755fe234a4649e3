/*
 * Checks the conversion of custom-control values to JSON text and back, in the layout of a cereal
 * archive. Shared builders make the variants; one test pins the written text exactly, another
 * sends values through both directions. The others cover what the reader does with edited, wrong
 * and deeply nested text. The control type passed beside the text decides how it is read, since
 * the text does not name its kind.
 */
#include "tebil/cus/cusconvaluejson.h"

#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"

#include "testutil.h"

#include <exception>

namespace {

using Tebik::CusConCtlType;
using Tebil::Cus::valueFromJson;
using Tebil::Cus::valueToJson;

// The variant must hold the gain struct, not a bare double, because mute state and level are
// stored together.
QVariant gain(double dB, bool isMute)
{
    Tebik::CusConGainValue value;
    value.gain = dB;
    value.isMute = isMute;
    return QVariant::fromValue(value);
}

// Gives a set list even for no bands, which is a different value from a default-constructed
// CusConEqValue.
QVariant eq(std::initializer_list<Tebik::EqBand> bands)
{
    return QVariant::fromValue(Tebik::CusConEqValue(std::make_shared<Tebik::CusConEqValue::Bands>(bands)));
}

QVariant twoBands()
{
    return eq({{Tebik::BiquadParam{100.0, 2, 0.7, -1.5}, true}, {Tebik::BiquadParam{2500.5, 4, 2.0, 3.0}, false}});
}

// The text twoBands() must produce, down to indentation and member order. The outer "value0" is
// the archive's root member; inside it "value0" says whether bands are set and "value1" holds
// them. The class version appears once per type, so the first band carries it and the second does
// not.
const char *const twoBandsJson = R"({
    "value0": {
        "cereal_class_version": 0,
        "value0": true,
        "value1": [
            {
                "first": {
                    "cereal_class_version": 0,
                    "freq": 100.0,
                    "type": 2,
                    "q": 0.7,
                    "gain": -1.5
                },
                "second": true
            },
            {
                "first": {
                    "freq": 2500.5,
                    "type": 4,
                    "q": 2.0,
                    "gain": 3.0
                },
                "second": false
            }
        ]
    }
})";

// Compares whole strings, so a changed space, order or number format fails. An unset EQ stops
// after the false flag, while a set but empty one adds an empty array. Mute and level meter have
// no stored form and give an empty text.
TEST(CusValueJson, WritesTheArchiveForm)
{
    const struct
    {
        const char *what;
        QVariant value;
        // Chooses the layout: a type with no form of its own, such as 5 or NOTSET, is written like
        // an EQ.
        CusConCtlType type;
        const char *json;
    } cases[] = {
        {"gain", gain(-3.5, true), CusConCtlType::Gain, R"({
    "value0": {
        "cereal_class_version": 0,
        "isMute": true,
        "gain": -3.5
    }
})"},
        {"fresh delay holds a double", QVariant(0.0), CusConCtlType::Delay, R"({
    "value0": 0
})"},
        {"delay", QVariant(96), CusConCtlType::Delay, R"({
    "value0": 96
})"},
        {"unset bands", QVariant::fromValue(Tebik::CusConEqValue()), CusConCtlType::EqParametric, R"({
    "value0": {
        "cereal_class_version": 0,
        "value0": false
    }
})"},
        {"set, empty bands", eq({}), CusConCtlType::EqParametric, R"({
    "value0": {
        "cereal_class_version": 0,
        "value0": true,
        "value1": []
    }
})"},
        {"two bands", twoBands(), CusConCtlType::EqParametric, twoBandsJson},
        {"unknown kinds are EQs", twoBands(), CusConCtlType::NOTSET, twoBandsJson},
        {"kind 5", twoBands(), CusConCtlType(5), twoBandsJson},
        {"mute", QVariant::fromValue(Tebik::CusConMuteValue::Muted), CusConCtlType::Mute, ""},
        {"level meter", QVariant(), CusConCtlType::LevelMeter, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(valueToJson(c.value, c.type), QString::fromUtf8(c.json)) << c.what;
}

// The version must occur exactly once, as a reader finds it by name within the gain object.
TEST(CusValueJson, GainTextCarriesItsVersionOnce)
{
    const QString json = valueToJson(gain(1.0, false), CusConCtlType::Gain);
    EXPECT_EQ(json.count(QStringLiteral("cereal_class_version")), 1);
}

// Leaves out a fresh delay holding the double 0.0: it is written as the integer 0, so its variant
// type would not survive the round trip.
TEST(CusValueJson, ValuesComeBackAsWritten)
{
    const struct
    {
        const char *what;
        QVariant value;
        CusConCtlType type;
    } cases[] = {
        {"gain", gain(-12.25, true), CusConCtlType::Gain},
        {"unmuted gain", gain(6.0, false), CusConCtlType::Gain},
        {"delay", QVariant(1234), CusConCtlType::Delay},
        {"two bands", twoBands(), CusConCtlType::EqParametric},
        {"set, empty bands", eq({}), CusConCtlType::EqParametric},
    };
    for (const auto &c : cases) {
        // The same type has to be given on both sides, as nothing in the text would reveal a
        // mismatch directly.
        const QVariant read = valueFromJson(valueToJson(c.value, c.type), c.type);
        // Checked first, because value<T>() on a variant of another type could quietly yield a
        // default value.
        EXPECT_EQ(read.userType(), c.value.userType()) << c.what;
        if (c.type == CusConCtlType::Gain) {
            const auto expected = c.value.value<Tebik::CusConGainValue>();
            const auto actual = read.value<Tebik::CusConGainValue>();
            EXPECT_EQ(actual.isMute, expected.isMute) << c.what;
            // Exact comparison is fine here: -12.25 and 6.0 are both exact in binary and in the
            // written decimals.
            EXPECT_EQ(actual.gain, expected.gain) << c.what;
        } else if (c.type == CusConCtlType::EqParametric) {
            const auto expected = c.value.value<Tebik::CusConEqValue>();
            const auto actual = read.value<Tebik::CusConEqValue>();
            // Tells a set, empty list from an unset one, which the case without bands depends on.
            ASSERT_FALSE(actual.isNull()) << c.what;
            EXPECT_TRUE(actual == expected) << c.what;
        } else {
            EXPECT_EQ(read, c.value) << c.what;
        }
    }
}

// The counterpart of the set but empty case above: the false flag must come back as a null value,
// and the band count of such a value is 0, not an error.
TEST(CusValueJson, UnsetBandsStayUnset)
{
    const auto read = valueFromJson(valueToJson(QVariant::fromValue(Tebik::CusConEqValue()), CusConCtlType::EqParametric),
                                    CusConCtlType::EqParametric)
                          .value<Tebik::CusConEqValue>();
    EXPECT_TRUE(read.isNull());
    EXPECT_EQ(read.nBands(), 0);
}

// For these kinds the result depends on the type alone, so even an empty or malformed text must
// not throw.
TEST(CusValueJson, KindsWithoutStoredValueDoNotReadTheText)
{
    for (const char *text : {"", "not json", R"({"value0": 1})"}) {
        const QVariant mute = valueFromJson(QString::fromUtf8(text), CusConCtlType::Mute);
        // The variant type is asserted before the value is taken out, so NoState cannot come from
        // a failed conversion.
        ASSERT_EQ(mute.userType(), qMetaTypeId<Tebik::CusConMuteValue>()) << text;
        EXPECT_EQ(mute.value<Tebik::CusConMuteValue>(), Tebik::CusConMuteValue::NoState) << text;
        EXPECT_FALSE(valueFromJson(QString::fromUtf8(text), CusConCtlType::LevelMeter).isValid()) << text;
        // Reading is not the mirror of writing here: an unknown type is written as an EQ but comes
        // back as an invalid variant.
        EXPECT_FALSE(valueFromJson(QString::fromUtf8(text), CusConCtlType(5)).isValid()) << text;
        EXPECT_FALSE(valueFromJson(QString::fromUtf8(text), CusConCtlType::NOTSET).isValid()) << text;
    }
}

TEST(CusValueJson, ReadsHandEditedTexts)
{
    // Members looked up by name may stand in any order; the root member's name does not matter.
    const auto reorderedGain = valueFromJson(QStringLiteral(R"({"value0": {"gain": 2.5, "isMute": true, "cereal_class_version": 0}})"),
                                             CusConCtlType::Gain)
                                   .value<Tebik::CusConGainValue>();
    EXPECT_TRUE(reorderedGain.isMute);
    EXPECT_EQ(reorderedGain.gain, 2.5);
    const auto integerGain = valueFromJson(QStringLiteral(R"({"g": {"cereal_class_version": 0, "isMute": false, "gain": -4}})"),
                                           CusConCtlType::Gain)
                                 .value<Tebik::CusConGainValue>();
    // An integer literal is accepted where a double is stored.
    EXPECT_EQ(integerGain.gain, -4.0);

    EXPECT_EQ(valueFromJson(QStringLiteral(R"({"delay": 77})"), CusConCtlType::Delay), QVariant(77));
    // Written as a subtraction because 2147483648 does not fit an int; negating that literal would
    // give a wider type and a different variant.
    EXPECT_EQ(valueFromJson(QStringLiteral(R"({"value0": -2147483648})"), CusConCtlType::Delay), QVariant(-2147483647 - 1));

    // Only the first band carries the version; the flag is the member after the version.
    const auto bands = valueFromJson(QStringLiteral(R"({"x": {"other": 1, "cereal_class_version": 0, "set": true, "list": [
        {"second": false, "first": {"gain": 1, "q": 2, "type": 5, "freq": 300, "cereal_class_version": 0}},
        {"first": {"freq": 400.5, "type": 6, "q": 0.5, "gain": -1}, "second": true}]}})"),
                                     CusConCtlType::EqParametric)
                           .value<Tebik::CusConEqValue>();
    // Guards the two at() calls below. In the text "other" precedes the version and is skipped,
    // "set" follows it and is the flag, and "list" after that holds the bands.
    ASSERT_EQ(bands.nBands(), 2);
    const Tebik::EqBand &first = bands.bands()->at(0);
    EXPECT_EQ(first.first.frequency, 300.0);
    EXPECT_EQ(first.first.eqtype, 5);
    EXPECT_EQ(first.first.quality, 2.0);
    EXPECT_EQ(first.first.gain, 1.0);
    // The active flag stands before the band's "first" object in this text, so it must have been
    // found by name.
    EXPECT_FALSE(first.second);
    EXPECT_EQ(bands.bands()->at(1).first.frequency, 400.5);
    EXPECT_TRUE(bands.bands()->at(1).second);
}

// Each text breaks one rule of the reader and must end in an exception, not in a default or partly
// filled value.
TEST(CusValueJson, RejectsTextItCannotRead)
{
    // The delay limits are tested one step outside the int range, at 2147483648 and -2147483649.
    // "EQ version last" fails although all names are present, because the flag is looked for after
    // the version. No conversion is made between kinds: 1 is not a bool and "1" is not a number.
    const struct
    {
        const char *what;
        CusConCtlType type;
        const char *json;
    } cases[] = {
        {"not JSON", CusConCtlType::Gain, "gain"},
        {"empty text", CusConCtlType::Delay, ""},
        {"trailing text", CusConCtlType::Delay, R"({"value0": 1} x)"},
        {"empty root", CusConCtlType::Delay, "{}"},
        {"array root", CusConCtlType::Delay, "[5]"},
        {"number root", CusConCtlType::Delay, "5"},
        {"fractional delay", CusConCtlType::Delay, R"({"value0": 12.5})"},
        {"delay beyond 32 bits", CusConCtlType::Delay, R"({"value0": 2147483648})"},
        {"delay below 32 bits", CusConCtlType::Delay, R"({"value0": -2147483649})"},
        {"delay as text", CusConCtlType::Delay, R"({"value0": "5"})"},
        {"gain not an object", CusConCtlType::Gain, R"({"value0": 1.0})"},
        {"gain as array", CusConCtlType::Gain, R"({"value0": [0, true, 1.0]})"},
        {"gain without version", CusConCtlType::Gain, R"({"value0": {"isMute": true, "gain": 1.0}})"},
        {"gain without isMute", CusConCtlType::Gain, R"({"value0": {"cereal_class_version": 0, "gain": 1.0}})"},
        {"isMute not a bool", CusConCtlType::Gain, R"({"value0": {"cereal_class_version": 0, "isMute": 1, "gain": 1.0}})"},
        {"gain not a number", CusConCtlType::Gain, R"({"value0": {"cereal_class_version": 0, "isMute": true, "gain": "1"}})"},
        {"EQ without version", CusConCtlType::EqParametric, R"({"value0": {"value0": false}})"},
        {"EQ version last", CusConCtlType::EqParametric, R"({"value0": {"value0": false, "cereal_class_version": 0}})"},
        {"EQ flag not a bool", CusConCtlType::EqParametric, R"({"value0": {"cereal_class_version": 0, "value0": 1}})"},
        {"EQ bands missing", CusConCtlType::EqParametric, R"({"value0": {"cereal_class_version": 0, "value0": true}})"},
        {"EQ bands not an array", CusConCtlType::EqParametric,
         R"({"value0": {"cereal_class_version": 0, "value0": true, "value1": {"a": 1}}})"},
        {"band not an object", CusConCtlType::EqParametric,
         R"({"value0": {"cereal_class_version": 0, "value0": true, "value1": [1]}})"},
        {"first band without version", CusConCtlType::EqParametric,
         R"({"value0": {"cereal_class_version": 0, "value0": true, "value1": [
            {"first": {"freq": 1, "type": 4, "q": 1, "gain": 0}, "second": true}]}})"},
        {"band type not an integer", CusConCtlType::EqParametric,
         R"({"value0": {"cereal_class_version": 0, "value0": true, "value1": [
            {"first": {"cereal_class_version": 0, "freq": 1, "type": 4.5, "q": 1, "gain": 0}, "second": true}]}})"},
        {"band without active flag", CusConCtlType::EqParametric,
         R"({"value0": {"cereal_class_version": 0, "value0": true, "value1": [
            {"first": {"cereal_class_version": 0, "freq": 1, "type": 4, "q": 1, "gain": 0}}]}})"},
        {"second band incomplete", CusConCtlType::EqParametric,
         R"({"value0": {"cereal_class_version": 0, "value0": true, "value1": [
            {"first": {"cereal_class_version": 0, "freq": 1, "type": 4, "q": 1, "gain": 0}, "second": true},
            {"first": {"freq": 1, "type": 4, "gain": 0}, "second": true}]}})"},
    };
    for (const auto &c : cases) {
        try {
            const QVariant value = valueFromJson(QString::fromUtf8(c.json), c.type);
            // Reached only if nothing was thrown. It records a failure without leaving the loop,
            // so the remaining texts are still tried.
            ADD_FAILURE() << c.what << " was read as " << value.typeName();
        } catch (const std::exception &) {
        }
    }
}

// Pins the messages word for word, including those that come from the JSON library, so a change in
// that library's wording shows up here.
TEST(CusValueJson, SaysWhyItRejectsATextInTheWordsOfItsCheckOrOfTheParser)
{
    // The bare word gain is no JSON at all, yet it is reported as a root that is not an object,
    // not as a parse error. Offsets count characters from 0: in {"value0": 1} x the stray x is
    // number 14, and the text without its closing brace ends at 12. For tru the offset 52 is the
    // comma where the e should be.
    const struct
    {
        CusConCtlType type;
        const char *json;
        const char *message;
    } cases[] = {
        {CusConCtlType::Gain, "gain", "Custom-control value JSON: the root is not an object"},
        {CusConCtlType::Delay, R"({"value0": 1} x)",
         "Custom-control value JSON: Failed parsing JSON:\nThe document root must not be followed by other values. "
         "at offset 14"},
        {CusConCtlType::Delay, R"({"value0": 1)",
         "Custom-control value JSON: Failed parsing JSON:\nMissing a comma or '}' after an object member. at offset 12"},
        {CusConCtlType::Gain, R"({"value0": {"cereal_class_version": 0 "isMute": true, "gain": 1.0}})",
         "Custom-control value JSON: Failed parsing JSON:\nMissing a comma or '}' after an object member. at offset 38"},
        {CusConCtlType::Gain, R"({"value0": {"cereal_class_version": 0, "isMute": tru, "gain": 1.0}})",
         "Custom-control value JSON: Failed parsing JSON:\nInvalid value. at offset 52"},
        // Readable JSON of the wrong shape keeps the archive's own words.
        {CusConCtlType::Delay, R"({"value0": "5"})", "rapidjson internal assertion failure: data_.f.flags & kIntFlag"},
    };
    for (const auto &c : cases) {
        try {
            const QVariant value = valueFromJson(QString::fromUtf8(c.json), c.type);
            ADD_FAILURE() << c.json << " was read as " << value.typeName();
        } catch (const std::exception &e) {
            // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare
            // addresses.
            EXPECT_STREQ(e.what(), c.message) << c.json;
        }
    }
}

// Depth has to be limited before or without recursion, since a parser that calls itself once per
// bracket could exhaust the stack and end the test process instead of throwing.
TEST(CusValueJson, RejectsDeepNestingWithoutRecursingIntoIt)
{
    // The brackets are balanced, a million each way, so the text is well-formed JSON and only its
    // depth and shape speak against it.
    const QString deep = QStringLiteral("{\"value0\": ") + QString(1000000, QLatin1Char('[')) + QString(1000000, QLatin1Char(']'))
        + QStringLiteral("}");
    // Any std::exception will do; the message is left open here.
    EXPECT_THROW(valueFromJson(deep, CusConCtlType::EqParametric), std::exception);
    // Brackets inside strings are text, not nesting.
    const QString quoted = QStringLiteral("{\"value0\": {\"note\": \"") + QString(100, QLatin1Char('['))
        + QStringLiteral("\\\"\", \"cereal_class_version\": 0, \"isMute\": false, \"gain\": 1.0}}");
    // The note holds 100 brackets and then an escaped quote. A scan that ended the string at that
    // quote would take the real closing quote for a new opening one and lose its place. The extra
    // member itself is ignored, so the gain still reads as 1.0.
    EXPECT_EQ(valueFromJson(quoted, CusConCtlType::Gain).value<Tebik::CusConGainValue>().gain, 1.0);
}

} // namespace
