/*
 * Answers colour, size and icon questions for the tables from one installed set of function
 * pointers, falling back to fixed values. The source is asked anew on each call, so a changed
 * style shows at the next query.
 */
#include "tebil/cus/cusstyle.h"

#include "tebik/style/liststyle.h"

namespace Tebil {
namespace Cus {

namespace {
// The tables live on the GUI thread, and so does whoever installs the source.
StyleSource installed;

QColor colourOf(QColor (*source)(), const QColor &initial)
{
    const QColor colour = source ? source() : QColor();
    return colour.isValid() ? colour : initial;
}

} // namespace

QColor toneColour(TextTone tone)
{
    switch (tone) {
    case TextTone::Plain:
        return QColor();
    case TextTone::Weak:
        return colourOf(installed.weakColour, QColor(Qt::gray));
    case TextTone::SemiAlert:
        return colourOf(installed.semiAlertColour, QColor(255, 140, 0));
    case TextTone::Alert:
        return colourOf(installed.alertColour, QColor(Qt::red));
    }
    return QColor();
}

QVariant foregroundOf(TextTone tone)
{
    // Plain must give an empty QVariant: an invalid QColor wrapped in one would still count as a
    // value.
    if (tone == TextTone::Plain)
        return QVariant();
    return QVariant::fromValue(toneColour(tone));
}

void setStyleSource(const StyleSource &source)
{
    // Replaces the whole source; a member left null drops the earlier function and does not keep
    // it.
    installed = source;
}

QSize itemViewTextSize(int n)
{
    return installed.itemViewTextSize ? installed.itemViewTextSize(n) : QSize();
}

QIcon themedIcon(const char *name)
{
    return themedListIcon(QString::fromLatin1(name));
}

} // namespace Cus
} // namespace Tebil
