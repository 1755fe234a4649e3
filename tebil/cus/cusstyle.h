#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>
#include <QVariant>

namespace Tebil {
namespace Cus {

/*!
 * The look of the custom-control tables. Colours and text sizes belong to
 * the widget layer's style, which lies above this library: the custom-control
 * GUI library installs it as the source when it is registered. Until then the
 * plain colours below apply and there is no size hint.
 */
struct StyleSource
{
    QColor (*weakColour)() = nullptr;
    QColor (*semiAlertColour)() = nullptr;
    QColor (*alertColour)() = nullptr;
    //! The size hint of an item-view column of n characters.
    QSize (*itemViewTextSize)(int n) = nullptr;
};

//! How a text of the custom-control tables is coloured.
enum class TextTone {
    Plain,     //!< the view's own colour
    Weak,      //!< something that does not take part right now
    SemiAlert, //!< in progress or incomplete
    Alert,     //!< failed or contradictory
};

//! A null member, or an invalid colour it gives, leaves that value at its initial one.
void setStyleSource(const StyleSource &source);

//! Gray, orange and red without a source; invalid for Plain.
QColor toneColour(TextTone tone);
//! What a model answers to the foreground role: the tone's colour, or no value for Plain.
QVariant foregroundOf(TextTone tone);
//! Invalid without a source.
QSize itemViewTextSize(int n);

//! The style's themed icon (variant 1, no colour); none until the application has installed its icon source.
QIcon themedIcon(const char *name);

} // namespace Cus
} // namespace Tebil
