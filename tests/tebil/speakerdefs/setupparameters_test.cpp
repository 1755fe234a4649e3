/*
 * Pins down how expression strings and JSON objects become setup parameters, and the message for
 * input that is refused. Expression tests send text through Term::parse, compare the tree written
 * back by shape(), and evaluate terms against maps of values. Description tests build JSON
 * objects, wrap them with jp() so that errors carry a path, and construct a ParameterDescription.
 * Expected messages come from the library's own exception classes, so subject and reason are fixed
 * here but not the wording around them.
 */
#include "tebil/speakerdefs/systems/setupparameters.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using Tebil::ParameterDescription;
using Tebil::ParameterValues;
using Term = Tebil::Sum::Term;

namespace {

// A call that throws nothing gives "no exception", which equals none of the expected messages, so
// a missing error fails the comparison. Exceptions of other types are not caught here.
std::string errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Tebik::Exception &e) {
        return e.message().toStdString();
    }
    return "no exception";
}

std::string expressionError(const QString &reason)
{
    return Tebik::ConfigurationError(QStringLiteral("expression"), reason).message().toStdString();
}

// A term written back in a compact form, so a whole parse tree compares in one go.
QString shape(const Term &t)
{
    // The accessor must match the tag: 0 holds a constant, 1 a sum whose two sides are written
    // recursively, otherwise a factor and a name.
    switch (t.tag()) {
    case 0:
        return QString::number(t.constant());
    case 1:
        return QStringLiteral("(%1 + %2)").arg(shape(t.sum().first()), shape(t.sum().second()));
    default:
        return QStringLiteral("%1*%2").arg(t.parameter().factor).arg(t.parameter().name);
    }
}

Tebik::JsonObjectJP jp(const QJsonObject &o)
{
    return Tebik::JsonObjectJP{o, Tebik::JsonPath{QStringLiteral("t.json"), {}}};
}

} // namespace

TEST(SetupExpression, ParsesTheAllowedForms)
{
    // Subtraction has no node of its own: the minus goes into the second summand, so a - 4 becomes
    // (1*a + -4) and a - 2*b gets factor -2. A bare name has factor 1.
    const struct
    {
        const char *text;
        const char *shape;
    } cases[] = {
        {"a + b", "(1*a + 1*b)"},
        {"a - 2*b", "(1*a + -2*b)"},
        {"-a", "-1*a"},
        {"b + 2*-a", "(1*b + -2*a)"},
        {" 0.001 ", "0.001"},
        {"-1.5", "-1.5"},
        {"0.5 * _w1", "0.5*_w1"},
        {"3 - a", "(3 + -1*a)"},
        {"a - 4", "(1*a + -4)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shape(Term::parse(QString::fromLatin1(c.text))), QString::fromLatin1(c.shape)) << c.text;
}

TEST(SetupExpression, RejectsWhatTheGrammarCannotSay)
{
    // The reasons show where the text was cut. 2*-a is split at its minus, which leaves 2* with an
    // empty name, so its reason starts with a blank. 1e-3 is split likewise and 1e refused as a
    // name, so exponents cannot be written. In -a - b the leading minus comes off first and a - b
    // is taken as one name.
    const struct
    {
        const char *text;
        QString reason;
    } cases[] = {
        {"2*-a", QStringLiteral(" is not an allowed parameter name:")},
        {"a + b + c", QStringLiteral(">2 summands not supported")},
        {"a - b - c", QStringLiteral(">2 summands (+/-) not supported")},
        {"-a - b", QStringLiteral("a - b is not an allowed parameter name:")},
        {"1e-3", QStringLiteral("1e is not an allowed parameter name:")},
        {"2 * a * b", QStringLiteral("2 * a * b is not an allowed parameter name:")},
        {"x*a", QStringLiteral("x is not an allowed prefactor:")},
        {"", QStringLiteral(" is not an allowed parameter name:")},
        {"9a", QStringLiteral("9a is not an allowed parameter name:")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf([&] { Term::parse(QString::fromLatin1(c.text)); }), expressionError(c.reason)) << c.text;
}

TEST(SetupExpression, EvaluatesOnlyWhenEveryNameHasAValue)
{
    const Term sum = Term::parse(u"a + b");
    // Comparing the optional with 3.0 fails for an empty one too, so presence and number are
    // checked together. One missing name leaves the entire sum without a value.
    EXPECT_EQ(sum.value({{"a", 1.0}, {"b", 2.0}}), 3.0);
    EXPECT_FALSE(sum.value({{"a", 1.0}}).has_value());
    EXPECT_EQ(Term::parse(u"a - 2*b").value({{"a", 1.0}, {"b", 2.0}}), -3.0);
    EXPECT_EQ(Term::parse(u"4").value({}), 4.0);
    EXPECT_EQ(sum.parameterNames(), (QSet<QString>{"a", "b"}));
    EXPECT_TRUE(Term::parse(u"4").parameterNames().isEmpty());

    // A copied sum is independent of the original.
    Term copy = sum;
    EXPECT_EQ(copy.value({{"a", 1.0}, {"b", 2.0}}), 3.0);
}

TEST(SetupExpression, ReadsJsonValuesAndCoordinateTriples)
{
    EXPECT_EQ(Term::fromJson(QJsonValue(2.5)).constant(), 2.5);
    EXPECT_EQ(Term::fromJson(QJsonValue(QStringLiteral("-h"))).parameter().factor, -1.0);
    EXPECT_EQ(errorOf([] { Term::fromJson(QJsonValue(true)); }),
              expressionError(QStringLiteral("either number or string expected")));

    const QJsonObject o{{"position", QJsonArray{0, "d", "a - h"}}, {"two", QJsonArray{1, 2}}, {"flat", 3}};
    const Tebil::TermVec3 position = Tebil::readTermVec3(jp(o), QStringLiteral("position"));
    EXPECT_EQ(Tebil::termVec3ParameterNames(position), (QSet<QString>{"d", "a", "h"}));
    EXPECT_FALSE(Tebil::termVec3Value(position, {{"d", 1}, {"a", 2}}).has_value());
    const auto value = Tebil::termVec3Value(position, {{"d", 1}, {"a", 2}, {"h", 0.5}});
    ASSERT_TRUE(value.has_value());
    // d is 1 and a - h is 2 - 0.5 = 1.5, all exact in binary, so plain equality works.
    EXPECT_EQ(*value, (std::array<double, 3>{0, 1, 1.5}));

    // A wrong length is reported at the enclosing object's path, a value that is no array at the
    // path of its key.
    EXPECT_EQ(errorOf([&] { Tebil::readTermVec3(jp(o), QStringLiteral("two")); }),
              Tebik::ConfigurationErrorJP(jp(o).path, QStringLiteral("Expecting an array with 3 coordinates."))
                  .message()
                  .toStdString());
    EXPECT_EQ(errorOf([&] { Tebil::readTermVec3(jp(o), QStringLiteral("flat")); }),
              Tebik::ConfigurationErrorJP(jp(o).path.child(QStringLiteral("flat")), QStringLiteral("Expected an array."))
                  .message()
                  .toStdString());
}

TEST(ParameterDescription, RealParameterDecimalsFollowTheStep)
{
    // Without a decimals key the expected counts agree with -log10(step) rounded up: 0.25 gives
    // 0.60 and so 1, 0.001 gives 3, 5 gives -0.70 and so 0. A step of 0 or below has no logarithm
    // and gives 0. An explicit 2.7 is cut to 2.
    const struct
    {
        QJsonValue step;
        QJsonValue decimals;
        int expected;
    } cases[] = {
        {0.25, QJsonValue::Undefined, 1}, {5, QJsonValue::Undefined, 0},  {0.001, QJsonValue::Undefined, 3},
        {0, QJsonValue::Undefined, 0},    {-1, QJsonValue::Undefined, 0}, {0.25, 2.7, 2},
    };
    for (const auto &c : cases) {
        QJsonObject o{{"parameter_id", "gap"}, {"name", "Gap"}, {"type", "real"}, {"suffix", "m"},
                      {"min", 0},          {"max", 4},      {"step", c.step},  {"default", 9}};
        // An undefined value stands for an absent key, which lets the step decide.
        if (!c.decimals.isUndefined())
            o.insert("decimals", c.decimals);
        const ParameterDescription p(jp(o));
        EXPECT_EQ(p.real().decimals, c.expected) << c.step.toDouble();
        EXPECT_EQ(p.defaultValue(), QVariant(9.0)); // the default is not held to min and max
        EXPECT_EQ(p.real().suffix, QStringLiteral("m"));
    }
}

TEST(ParameterDescription, EnumParameterDefaultsToItsFirstValue)
{
    const ParameterDescription p(jp(QJsonObject{{"parameter_id", "angle"},
                                                {"name", "Angle"},
                                                {"type", "enum"},
                                                {"values", QJsonArray{7.5, 15}},
                                                {"value_names", QJsonArray{"narrow", "wide"}}}));
    EXPECT_EQ(p.tag(), 1);
    EXPECT_EQ(p.defaultValue(), QVariant(7.5));
    EXPECT_EQ(p.enumeration().valueNames, (QStringList{"narrow", "wide"}));
}

TEST(ParameterDescription, FailuresNameTheirKey)
{
    const QJsonObject real{{"parameter_id", "gap"}, {"name", "Gap"}, {"type", "real"}, {"suffix", ""},
                           {"min", 0},          {"max", 4},      {"step", 1},      {"default", 0}};
    const QJsonObject enumeration{{"parameter_id", "angle"},
                                  {"name", "Angle"},
                                  {"type", "enum"},
                                  {"values", QJsonArray{1, 2}},
                                  {"value_names", QJsonArray{"one", "two"}}};
    // Works on a copy, so the base objects stay intact and calls can be nested to change two keys.
    auto with = [](QJsonObject o, const QString &key, const QJsonValue &v) {
        o.insert(key, v);
        return o;
    };
    auto error = [](const char *subject, const QString &reason) {
        return Tebik::ConfigurationError(QString::fromLatin1(subject), reason).message().toStdString();
    };
    // Emptying values needs an empty value_names too: the sizes then match at 0 and the emptiness
    // is what gets reported. A wrong JSON type, as in the suffix row, is reported with a path
    // instead of a bare key.
    const struct
    {
        QJsonObject object;
        std::string expected;
    } cases[] = {
        {with(real, "min", 5), error("max", "max < min in parameter definition")},
        {with(enumeration, "value_names", QJsonArray{"one"}), error("value_names", "Size needs to match values")},
        {with(with(enumeration, "values", QJsonArray()), "value_names", QJsonArray()),
         error("values", "must not be empty")},
        {with(real, "type", "int"), error("type", "unsupported type int, must be (real|enum)")},
        {with(real, "parameter_id", "2gap"), error("parameter_id", "Illegal ParameterId: 2gap")},
        // The type part is read before the id is checked.
        {with(with(real, "parameter_id", "2gap"), "max", -1), error("max", "max < min in parameter definition")},
        {with(real, "suffix", 3),
         Tebik::ConfigurationErrorJP(jp(real).path.child("suffix"), "Expected a string.").message().toStdString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf([&] { ParameterDescription{jp(c.object)}; }), c.expected)
            << QJsonDocument(c.object).toJson(QJsonDocument::Compact).toStdString();
}
