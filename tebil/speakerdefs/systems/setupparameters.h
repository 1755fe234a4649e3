#pragma once

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>
#include <variant>

namespace Tebik {
struct JsonObjectJP;
}

namespace Tebil {

//! Values of the parameters of a placed system: parameter id -> value.
using ParameterValues = QHash<QString, double>;

/*!
 * Sum of exactly two terms. Setup positions and directions are short
 * expressions over the setup's parameters; a sum of more than two summands
 * cannot be written.
 */
struct Sum
{
    class Term;

    Sum(Term first, Term second);
    Sum(const Sum &other);
    Sum(Sum &&other) noexcept;
    Sum &operator=(const Sum &other);
    Sum &operator=(Sum &&other) noexcept;
    virtual ~Sum();

    const Term &first() const;
    const Term &second() const;

private:
    struct Terms;
    std::unique_ptr<Terms> mTerms;
};

//! A constant, a sum or a reference to a parameter scaled by a factor.
class Sum::Term
{
public:
    struct ParameterRef
    {
        QString name;
        double factor = 1.0;
    };

    Term() = default;
    explicit Term(double constant) : mValue(constant) {}
    Term(QString name, double factor) : mValue(ParameterRef{std::move(name), factor}) {}
    Term(Term first, Term second);

    //! Throws Tebik::ConfigurationError with subject "expression".
    static Term parse(QStringView text);
    //! A number is a constant, a string is parsed; anything else fails.
    static Term fromJson(const QJsonValue &value);

    //! 0 constant, 1 sum, 2 parameter reference.
    int tag() const { return static_cast<int>(mValue.index()); }
    double constant() const { return std::get<double>(mValue); }
    const Sum &sum() const { return std::get<Sum>(mValue); }
    const ParameterRef &parameter() const { return std::get<ParameterRef>(mValue); }

    //! Nothing when a parameter the term uses has no value.
    std::optional<double> value(const ParameterValues &values) const;
    QSet<QString> parameterNames() const;

private:
    std::variant<double, Sum, ParameterRef> mValue = 0.0;
};

using TermVec3 = std::array<Sum::Term, 3>;

//! The member must be an array of exactly three numbers or expressions.
TermVec3 readTermVec3(const Tebik::JsonObjectJP &object, const QString &key);
//! Present only when all three coordinates have a value.
std::optional<std::array<double, 3>> termVec3Value(const TermVec3 &terms, const ParameterValues &values);
QSet<QString> termVec3ParameterNames(const TermVec3 &terms);

//! A parameter the user sets when placing a system with a setup.
class ParameterDescription
{
public:
    struct Real
    {
        QString suffix;
        double min;
        double max;
        double step;
        double defaultValue;
        int decimals;
    };
    struct Enum
    {
        QList<double> values;
        QStringList valueNames;
    };

    //! Throws the Tebik::ConfigurationError family.
    explicit ParameterDescription(const Tebik::JsonObjectJP &object);

    const QString &parameterId() const { return mParameterId; }
    const QString &name() const { return mName; }
    //! 0 real, 1 enum.
    int tag() const { return static_cast<int>(mKind.index()); }
    const Real &real() const { return std::get<Real>(mKind); }
    const Enum &enumeration() const { return std::get<Enum>(mKind); }
    //! What a new placement stores: a real's default, an enum's first value.
    QVariant defaultValue() const;

    //! Decimals shown for a step when the definition names none.
    static int decimalsForStep(double step);

private:
    QString mParameterId;
    QString mName;
    std::variant<Real, Enum> mKind;
};

} // namespace Tebil
