#include "tebik/widgets/inputs/frequencydoublespinbox.h"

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

} // namespace

FrequencyDoubleSpinBox::FrequencyDoubleSpinBox(bool kiloDisplay, QWidget *parent)
    : QDoubleSpinBox(parent)
    , mKiloDisplay(kiloDisplay)
{
    setKeyboardTracking(false);
    setDecimals(0);
    setSuffix(QStringLiteral(" Hz"));
    connect(this, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &FrequencyDoubleSpinBox::adjustStep);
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
    setSingleStep(stepFor(value()));
    updateSuffix();
}

void FrequencyDoubleSpinBox::updateSuffix()
{
    if (!mKiloDisplay)
        return;
    setSuffix(!hasFocus() && value() >= 1000 ? QStringLiteral(" kHz") : QStringLiteral(" Hz"));
}

QString FrequencyDoubleSpinBox::textFromValue(double value) const
{
    if (hasFocus() || !mKiloDisplay)
        return QDoubleSpinBox::textFromValue(value);
    if (value < 1000)
        return locale().toString(value, 'g', 6);
    return locale().toString(value / 1000, 'g', 6);
}

void FrequencyDoubleSpinBox::focusInEvent(QFocusEvent *event)
{
    QDoubleSpinBox::focusInEvent(event);
    updateSuffix();
}

void FrequencyDoubleSpinBox::focusOutEvent(QFocusEvent *event)
{
    QDoubleSpinBox::focusOutEvent(event);
    updateSuffix();
}

} // namespace Tebik
