/*
 * Parses and evaluates the short expressions that place a setup's elements, and reads the
 * definitions of the parameters those expressions refer to. Text is split into at most two
 * summands, each of which becomes a constant or a scaled parameter name. Evaluation then looks the
 * names up in a table of values and yields nothing as soon as one is missing. Expressions and
 * parameter definitions share one identifier pattern, so an accepted parameter id can be written
 * in an expression.
 */
#include "tebil/speakerdefs/systems/setupparameters.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include <QRegularExpression>

#include <cmath>

namespace Tebil {

namespace {

const QString expressionSubject = QStringLiteral("expression");

const QRegularExpression &identifierPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z_]\\w*$"));
    return pattern;
}

std::optional<double> toNumber(QStringView text)
{
    bool ok = false;
    const double value = text.toString().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

Sum::Term parseSummand(QStringView text, bool negated)
{
    // Numbers are tried first, so "-3" ends here as a constant and does not reach the name check.
    if (const std::optional<double> constant = toNumber(text))
        return Sum::Term(negated ? -*constant : *constant);

    double factor = negated ? -1.0 : 1.0;
    QString t = text.toString();
    const QStringList factors = t.split(QLatin1Char('*'));
    // More than one "*" leaves the text whole, and the name check below then rejects it because of
    // the "*".
    if (factors.size() == 2) {
        const QString prefactor = factors.at(0).trimmed();
        const std::optional<double> number = toNumber(prefactor);
        if (!number)
            throw Tebik::ConfigurationError(expressionSubject,
                                            QStringLiteral("%1 is not an allowed prefactor:").arg(prefactor));
        factor *= *number;
        t = factors.at(1);
    }
    t = t.trimmed();
    if (t.startsWith(QLatin1Char('-'))) {
        t = t.mid(1).trimmed();
        // Signs multiply: in "3 + 2*-x" the second summand starts with factor 2, and the minus
        // before the name turns it into -2.
        factor = -factor;
    }
    if (!identifierPattern().match(t).hasMatch())
        throw Tebik::ConfigurationError(expressionSubject, QStringLiteral("%1 is not an allowed parameter name:").arg(t));
    return Sum::Term(t, factor);
}

} // namespace

// Sum and Term contain each other, so the two terms live behind a pointer; the type is completed
// here, once Term is known.
struct Sum::Terms
{
    Term first;
    Term second;
};

Sum::Sum(Term first, Term second) : mTerms(std::make_unique<Terms>(Terms{std::move(first), std::move(second)})) {}

// Copies are deep, so two sums never share their terms.
Sum::Sum(const Sum &other) : mTerms(std::make_unique<Terms>(*other.mTerms)) {}

Sum &Sum::operator=(const Sum &other)
{
    if (this != &other)
        mTerms = std::make_unique<Terms>(*other.mTerms);
    return *this;
}

// Moving hands over the pointer and leaves the source without terms: assign to it or destroy it,
// but do not read or copy it.
Sum::Sum(Sum &&other) noexcept = default;
Sum &Sum::operator=(Sum &&other) noexcept = default;
// Defined here because the unique_ptr needs the complete Terms to delete it.
Sum::~Sum() = default;

const Sum::Term &Sum::first() const
{
    return mTerms->first;
}

const Sum::Term &Sum::second() const
{
    return mTerms->second;
}

Sum::Term::Term(Term first, Term second) : mValue(Sum(std::move(first), std::move(second))) {}

Sum::Term Sum::Term::parse(QStringView text)
{
    const QString whole = text.toString();
    const QStringList summands = whole.split(QLatin1Char('+'));
    // A "+" decides first, and "-" is looked at as a separator just when there is none. So "x +
    // -2" is split once and its second summand is the constant -2.
    if (summands.size() == 1) {
        const QStringList parts = whole.split(QLatin1Char('-'));
        // An empty part before the first "-" means a leading sign, not a subtraction: "-x" goes on
        // as one summand with factor -1.
        if (parts.size() > 1 && !parts.at(0).trimmed().isEmpty()) {
            if (parts.size() > 2)
                throw Tebik::ConfigurationError(expressionSubject, QStringLiteral(">2 summands (+/-) not supported"));
            // A difference is stored as a sum with a negated second term: "x - 2*y" becomes x with
            // factor 1 and y with factor -2.
            return Term(parseSummand(parts.at(0), false), parseSummand(parts.at(1), true));
        }
        return parseSummand(whole, false);
    }
    if (summands.size() == 2)
        return Term(parseSummand(summands.at(0), false), parseSummand(summands.at(1), false));
    throw Tebik::ConfigurationError(expressionSubject, QStringLiteral(">2 summands not supported"));
}

Sum::Term Sum::Term::fromJson(const QJsonValue &value)
{
    if (value.isDouble())
        return Term(value.toDouble());
    if (value.isString())
        return parse(value.toString());
    throw Tebik::ConfigurationError(expressionSubject, QStringLiteral("either number or string expected"));
}

std::optional<double> Sum::Term::value(const ParameterValues &values) const
{
    switch (tag()) {
    case 0:
        return constant();
    case 1: {
        const std::optional<double> a = sum().first().value(values);
        const std::optional<double> b = sum().second().value(values);
        // One missing parameter leaves the sum without a value; it is not counted as 0.
        if (!a || !b)
            return std::nullopt;
        return *a + *b;
    }
    default: {
        const auto it = values.constFind(parameter().name);
        if (it == values.constEnd())
            return std::nullopt;
        return *it * parameter().factor;
    }
    }
}

QSet<QString> Sum::Term::parameterNames() const
{
    switch (tag()) {
    case 0:
        return {};
    case 1:
        return sum().first().parameterNames().unite(sum().second().parameterNames());
    default:
        return {parameter().name};
    }
}

TermVec3 readTermVec3(const Tebik::JsonObjectJP &object, const QString &key)
{
    const Tebik::JsonArrayJP array = object.getArray(key);
    if (array.array.size() != 3)
        throw Tebik::ConfigurationErrorJP(object.path, QStringLiteral("Expecting an array with 3 coordinates."));
    TermVec3 terms;
    for (int i = 0; i < 3; ++i)
        terms[i] = Sum::Term::fromJson(array.array.at(i));
    return terms;
}

std::optional<std::array<double, 3>> termVec3Value(const TermVec3 &terms, const ParameterValues &values)
{
    std::array<double, 3> result{};
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> v = terms[i].value(values);
        if (!v)
            return std::nullopt;
        result[i] = *v;
    }
    return result;
}

QSet<QString> termVec3ParameterNames(const TermVec3 &terms)
{
    QSet<QString> names;
    for (const Sum::Term &t : terms)
        names.unite(t.parameterNames());
    return names;
}

int ParameterDescription::decimalsForStep(double step)
{
    // Written as a negation so that NaN is caught along with zero and negative steps, before the
    // logarithm is taken.
    if (!(step > 0.0))
        return 0;
    // The place of the step's first significant digit: 0.05 has a logarithm of about -1.3, floored
    // to -2, which gives 2 decimals. A step of 10 gives -1, raised to 0.
    return std::max(0, static_cast<int>(-std::floor(std::log10(step))));
}

ParameterDescription::ParameterDescription(const Tebik::JsonObjectJP &object)
{
    mParameterId = object.getString(QStringLiteral("parameter_id"));
    mName = object.getString(QStringLiteral("name"));
    const QString type = object.getString(QStringLiteral("type"));
    if (type == QLatin1String("real")) {
        Real real{};
        real.suffix = object.getString(QStringLiteral("suffix"));
        real.min = object.getDouble(QStringLiteral("min"));
        real.max = object.getDouble(QStringLiteral("max"));
        real.step = object.getDouble(QStringLiteral("step"));
        real.defaultValue = object.getDouble(QStringLiteral("default"));
        const std::optional<double> decimals = object.optDouble(QStringLiteral("decimals"));
        // A decimals entry wins over the step and loses its fraction, so 2.9 counts as 2.
        real.decimals = decimals ? static_cast<int>(std::trunc(*decimals)) : decimalsForStep(real.step);
        // Equal bounds pass, which pins the parameter to one value.
        if (real.min > real.max)
            throw Tebik::ConfigurationError(QStringLiteral("max"), QStringLiteral("max < min in parameter definition"));
        mKind = real;
    } else if (type == QLatin1String("enum")) {
        Enum e;
        e.values = object.getDoubleList(QStringLiteral("values"));
        e.valueNames = object.getStringList(QStringLiteral("value_names"));
        // defaultValue() takes the first value without asking, so the list must hold one.
        if (e.values.isEmpty())
            throw Tebik::ConfigurationError(QStringLiteral("values"), QStringLiteral("must not be empty"));
        // Values and names are paired by position.
        if (e.values.size() != e.valueNames.size())
            throw Tebik::ConfigurationError(QStringLiteral("value_names"), QStringLiteral("Size needs to match values"));
        mKind = e;
    } else {
        throw Tebik::ConfigurationError(QStringLiteral("type"),
                                        QStringLiteral("unsupported type %1, must be (real|enum)").arg(type));
    }
    // An id outside the pattern could not be named in an expression, since parseSummand applies
    // the same test.
    if (!identifierPattern().match(mParameterId).hasMatch())
        throw Tebik::ConfigurationError(QStringLiteral("parameter_id"),
                                        QStringLiteral("Illegal ParameterId: %1").arg(mParameterId));
}

QVariant ParameterDescription::defaultValue() const
{
    if (tag() == 0)
        return real().defaultValue;
    return enumeration().values.first();
}

} // namespace Tebil
