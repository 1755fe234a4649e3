#pragma once
// The icons a window's buttons paint, judged as a user sees them: each must
// stand out from its button's face, and buttons that do different things
// whose icons the style gives must not look alike.
#include <QStringList>

class QColor;
class QImage;
class QWidget;

namespace ScreenTest {

//! Contrast an icon's ink needs against its button's face: the least for graphics.
constexpr double iconContrast = 3.0;
//! The share of an icon's ink that must reach iconContrast: its outline or its body, whichever stands out.
constexpr double iconStandingOutShare = 0.125;
//! Or the share that reads as text does, at textContrast: a badge's number on a body in the face's colour.
constexpr double iconTextShare = 0.0625;
constexpr double textContrast = 4.5;
//! Two buttons' icons look alike where fewer than this share of their ink differ (iconsLookAlike).
constexpr double buttonIconsAlikeBelow = 0.1;

/*!
 * The icons the shown, enabled buttons of \a window paint that do not stand
 * out from their face, and the style's icons two buttons of different roles
 * show alike.
 *
 * Measured on the window as rendered (QWidget::grab): the icon's ink is the
 * pixels where its pixmap is more opaque than not, where the button painted
 * it and no other widget covers it, less those the window shows in the
 * face's very colour (a badge's body in the colour of its checked button:
 * its ring and its number are what shows); the face is the colour most
 * pixels have in a band of three pixels around the icon, within the button.
 * An icon stands out when at least iconStandingOutShare of its ink reaches
 * iconContrast against the face, or iconTextShare reaches textContrast: a
 * picture drawn for a light window stands out there by its dark outline, on
 * a dark one by its light body, a line glyph in one ink by all of it, and a
 * badge by its number; an ink near the face's colour, or a light ink on a
 * light face, reaches neither, and an icon that shows only in the face's
 * colour shows nothing. A pixmap painted fully transparent (a field's clear
 * button before there is anything to clear) is not judged, nor one the
 * button's ancestors cut (scrolled half out of a view), nor buttons that
 * cannot be used.
 *
 * Where the icon is the style's, two buttons that do different things
 * must not show icons that look alike, as one ink flattens Yes and No into
 * one disc: the standard buttons of a dialog's button box (each standard
 * button its own role) and the tool buttons of a file dialog (each its
 * own). Two icons look alike where, laid over each other as shown (centre on
 * centre, shifted by a pixel either way where that matches them better),
 * fewer than a tenth of the pixels where either has ink differ by a quarter
 * of a channel's range; the problem names both buttons.
 */
QStringList buttonIconProblems(QWidget *window);

/*!
 * Whether two icons look alike as shown, each the pixels of its picture on
 * its face (\a faceA, \a faceB: where a picture shows its face, it has no
 * ink): laid over each other centre on centre, shifted by a pixel either way
 * where that matches them better (styles place icons of one size a pixel
 * apart), fewer than \a below of the pixels where either has ink differ by
 * a quarter of a channel's range.
 */
bool iconsLookAlike(const QImage &a, const QColor &faceA, const QImage &b, const QColor &faceB, double below);

} // namespace ScreenTest
