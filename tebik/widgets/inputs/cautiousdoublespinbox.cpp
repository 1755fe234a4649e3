#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

#include "tebik/widgets/inputs/cautiouswheelgate.h"
#include "tebik/widgets/inputs/keystroketext.h"

#include <QRegularExpression>
#include <QWheelEvent>

namespace Tebik {

CautiousDoubleSpinBox::CautiousDoubleSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
    , mWheelGate(new CautiousWheelGate(this, lineEdit()))
{
    setFocusPolicy(Qt::StrongFocus);
}

void CautiousDoubleSpinBox::wheelEvent(QWheelEvent *event)
{
    // Unfocused, the event stays accepted and unhandled, so the scroll area
    // under the pointer does not move either.
    if (mWheelGate->isOpen())
        QDoubleSpinBox::wheelEvent(event);
}

QString CautiousDoubleSpinBox::typedText(const QString &text) const
{
    return numberTyped(text, prefix(), suffix());
}

std::optional<double> CautiousDoubleSpinBox::finerNumber(const QString &text) const
{
    if (!mRoundsFinerDigits)
        return std::nullopt;
    const QString typed = typedText(text);
    const QRegularExpression number(
        QStringLiteral("^[+-]?[0-9]*%1([0-9]+)$").arg(QRegularExpression::escape(locale().decimalPoint())));
    const QRegularExpressionMatch match = number.match(typed);
    if (!match.hasMatch() || match.capturedLength(1) <= decimals())
        return std::nullopt;
    bool ok = false;
    const double value = locale().toDouble(typed, &ok);
    if (!ok)
        return std::nullopt;
    // Rounded as the box rounds a value it is given, through its own text of it.
    return locale().toDouble(locale().toString(value, 'f', decimals()));
}

QValidator::State CautiousDoubleSpinBox::validate(QString &text, int &pos) const
{
    const std::optional<double> finer = finerNumber(text);
    if (!finer)
        return QDoubleSpinBox::validate(text, pos);
    // Judged as the value it rounds to, so the digits stay as typed until the number is confirmed.
    QString rounded = prefix() + textFromValue(*finer) + suffix();
    int roundedPos = rounded.size();
    return QDoubleSpinBox::validate(rounded, roundedPos);
}

double CautiousDoubleSpinBox::valueFromText(const QString &text) const
{
    const std::optional<double> finer = finerNumber(text);
    return finer ? *finer : QDoubleSpinBox::valueFromText(text);
}

} // namespace Tebik
