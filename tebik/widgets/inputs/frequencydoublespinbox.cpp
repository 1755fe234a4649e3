#include "tebik/widgets/inputs/frequencydoublespinbox.h"

#include "tebik/widgets/guihelpers.h"

#include <QFontMetrics>
#include <QModelIndex>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tebik {

namespace {

struct StepRow
{
    double below;
    double step;
};

const StepRow frequencySteps[] = {
    {100, 5},    {200, 10},   {500, 20},   {1000, 50}, {2000, 100},
    {5000, 200}, {10000, 500}, {std::numeric_limits<double>::max(), 1000},
};

const QString hertz = QStringLiteral(" Hz");
const QString kilohertz = QStringLiteral(" kHz");

enum class Unit { Shown, Hertz, Kilo, PartialHertz, PartialKilo, Unknown };

//! The unit a user types after the number, in any case: "Hz", "kHz" or its short form "k".
Unit typedUnit(const QString &letters)
{
    const QString unit = letters.toLower();
    if (unit.isEmpty())
        return Unit::Shown;
    if (unit == QLatin1String("hz"))
        return Unit::Hertz;
    if (unit == QLatin1String("k") || unit == QLatin1String("khz"))
        return Unit::Kilo;
    if (unit == QLatin1String("h"))
        return Unit::PartialHertz;
    if (unit == QLatin1String("kh"))
        return Unit::PartialKilo;
    return Unit::Unknown;
}

} // namespace

struct FrequencyDoubleSpinBox::Parsed
{
    QValidator::State state = QValidator::Invalid;
    double hertz = 0;
    //! A number was read: not just a sign or a decimal point on the way to one.
    bool number = false;
    //! The number typed without a unit: it may still be followed by one.
    bool bare = false;
    //! The number in the unit typed, half-typed ones too ("kH"); a bare number in hertz, as a unit typed after
    //! it may still make it.
    double typedHertz = 0;
};

FrequencyDoubleSpinBox::FrequencyDoubleSpinBox(bool kiloDisplay, QWidget *parent)
    : CautiousDoubleSpinBox(parent)
    , mKiloDisplay(kiloDisplay)
{
    setKeyboardTracking(false);
    setDecimals(0);
    connect(this, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &FrequencyDoubleSpinBox::adjustStep);
}

bool FrequencyDoubleSpinBox::cellShowsKilo(const QModelIndex &cell)
{
    return cell.data(Qt::DisplayRole).toString().endsWith(kilohertz);
}

void FrequencyDoubleSpinBox::setKiloWhileEditing(bool on)
{
    mKiloWhileEditing = on;
    refreshText();
}

void FrequencyDoubleSpinBox::setResolution(double hertz)
{
    if (!(hertz > 0))
        return;
    mResolution = hertz;
    // Given again at each refresh of a bound box: new decimals only where they change.
    const int places = decimalsForStep(hertz);
    if (places != decimals())
        setDecimals(places);
}

void FrequencyDoubleSpinBox::setFixedStep(double step)
{
    mDecadeSteps = false;
    setSingleStep(step);
}

double FrequencyDoubleSpinBox::stepFor(double value)
{
    for (const StepRow &row : frequencySteps) {
        if (row.below > value)
            return row.step;
    }
    return frequencySteps[std::size(frequencySteps) - 1].step;
}

void FrequencyDoubleSpinBox::adjustStep()
{
    if (mDecadeSteps)
        setSingleStep(stepFor(value()));
}

void FrequencyDoubleSpinBox::refreshText()
{
    // Setting the suffix again is the spin box's way to show its value anew, here in the unit the focus asks.
    setSuffix(suffix());
}

bool FrequencyDoubleSpinBox::showsKilo(double value) const
{
    return value >= 1000 && (mKiloWhileEditing || (mKiloDisplay && !hasFocus()));
}

QSize FrequencyDoubleSpinBox::sizeHint() const
{
    // The spin box measures the texts of the range's ends only.
    QSize hint = CautiousDoubleSpinBox::sizeHint();
    const double below = maximum() - std::pow(10.0, -decimals());
    if (below > minimum()) {
        const QFontMetrics metrics = fontMetrics();
        const int wider = metrics.horizontalAdvance(textFromValue(below))
                          - std::max(metrics.horizontalAdvance(textFromValue(maximum())),
                                     metrics.horizontalAdvance(textFromValue(minimum())));
        hint.rwidth() += std::max(0, wider);
    }
    return hint;
}

QString FrequencyDoubleSpinBox::textFromValue(double value) const
{
    if (showsKilo(value))
        return locale().toString(value / 1000, 'g', 6) + kilohertz;
    if (mKiloDisplay && !hasFocus())
        return locale().toString(value, 'g', 6) + hertz;
    // The decimals are there for the finest value the box keeps: 2270 Hz is no "2270.0 Hz".
    QString text = QDoubleSpinBox::textFromValue(value);
    const QString point = locale().decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text + hertz;
}

FrequencyDoubleSpinBox::Parsed FrequencyDoubleSpinBox::parse(const QString &text) const
{
    const QString typed = typedText(text);
    int letters = typed.size();
    while (letters > 0 && typed.at(letters - 1).isLetter())
        --letters;
    const Unit unit = typedUnit(typed.mid(letters));
    const QString number = typed.left(letters).trimmed();
    Parsed parsed;
    if (unit == Unit::Unknown)
        return parsed;
    bool ok = false;
    const double typedNumber = locale().toDouble(number, &ok);
    if (!ok) {
        // On the way to a number: a sign, a decimal point, or nothing yet.
        const QRegularExpression partial(QStringLiteral("^[+-]?[0-9]*%1?[0-9]*$")
                                             .arg(QRegularExpression::escape(locale().decimalPoint())));
        if (partial.match(number).hasMatch())
            parsed.state = QValidator::Intermediate;
        return parsed;
    }
    const bool kilo = unit == Unit::Kilo || (unit == Unit::Shown && showsKilo(value()));
    // To the box's resolution, as the box would show it: "2.2695 kHz" in whole hertz is 2270 Hz, in half
    // hertz 2269.5 Hz.
    const auto kept = [this](double hertz) { return std::round(hertz / mResolution) * mResolution; };
    parsed.hertz = kept(kilo ? typedNumber * 1000 : typedNumber);
    parsed.number = true;
    parsed.bare = unit == Unit::Shown;
    const bool kiloTyped = unit == Unit::Kilo || unit == Unit::PartialKilo;
    parsed.typedHertz = kept(kiloTyped ? typedNumber * 1000 : typedNumber);
    const bool inRange = parsed.hertz >= minimum() && parsed.hertz <= maximum();
    const bool partial = unit == Unit::PartialHertz || unit == Unit::PartialKilo;
    parsed.state = inRange && !partial ? QValidator::Acceptable : QValidator::Intermediate;
    return parsed;
}

QValidator::State FrequencyDoubleSpinBox::validate(QString &text, int &) const
{
    return parse(text).state;
}

void FrequencyDoubleSpinBox::fixup(QString &input) const
{
    // A number confirmed beyond the range takes its nearest end, as a key that passes an end does: the spin box
    // would otherwise keep the value before, or, correcting to the nearest value, give the least (it bounds zero,
    // not the number), so "30" confirmed in a cell showing kilohertz became 20 Hz.
    // A bare number below the least is left to the spin box, as in every other box: more digits might have
    // brought it into the range.
    const int end = endConfirmed(input);
    if (end != 0) {
        input = textFromValue(end > 0 ? maximum() : minimum());
        return;
    }
    CautiousDoubleSpinBox::fixup(input);
}

int FrequencyDoubleSpinBox::endConfirmed(const QString &text) const
{
    const Parsed parsed = parse(text);
    if (!parsed.number)
        return 0;
    if (parsed.hertz > maximum())
        return 1;
    const bool belowForGood = parsed.hertz < minimum() && !(parsed.bare && parsed.hertz >= 0);
    return belowForGood ? -1 : 0;
}

int FrequencyDoubleSpinBox::endPassed(const QString &text) const
{
    const Parsed parsed = parse(text);
    if (!parsed.number)
        return 0;
    if (!parsed.bare) {
        // The unit is typed: no key after it changes the number.
        if (parsed.typedHertz > maximum())
            return 1;
        return parsed.typedHertz < minimum() ? -1 : 0;
    }
    // More digits move a bare number away from zero, and a unit typed after it leaves it in hertz at the
    // least: as the spin boxes judge it, a number only lies beyond the end that is on its side of zero.
    if (parsed.typedHertz >= 0 && parsed.typedHertz > maximum())
        return 1;
    return parsed.typedHertz < 0 && parsed.typedHertz < minimum() ? -1 : 0;
}

double FrequencyDoubleSpinBox::valueFromText(const QString &text) const
{
    const Parsed parsed = parse(text);
    return parsed.state == QValidator::Invalid ? value() : parsed.hertz;
}

void FrequencyDoubleSpinBox::focusInEvent(QFocusEvent *event)
{
    CautiousDoubleSpinBox::focusInEvent(event);
    refreshText();
}

void FrequencyDoubleSpinBox::focusOutEvent(QFocusEvent *event)
{
    CautiousDoubleSpinBox::focusOutEvent(event);
    refreshText();
}

} // namespace Tebik
