#pragma once
// The colours a channel's tile takes in the line controller (the dashboard
// strip's header, the routing tables' row headers), and how well a text
// painted on a tile reads there, read back from the painted pixels.

#include "tebik/widgets/style/globalstyleparams.h"

#include "contrast.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <algorithm>

namespace LineConTest {

/*!
 * The colours the application's style gives new channels in turn (its
 * style sheet turns rgb(232, 176, 40) by 97.5 degrees of hue a channel), and
 * colours a user gives a channel with its colour button: the primaries and
 * their mixes, a bright green and an azure, grey, white and black.
 */
inline QList<QColor> channelTileColours()
{
    QList<QColor> colours;
    for (int channel = 0; channel < 12; ++channel)
        colours << Tebik::hueShifted(QColor(232, 176, 40), 97.5, channel);
    colours << QColor(Qt::red) << QColor(Qt::green) << QColor(0, 230, 0) << QColor(Qt::blue) << QColor(Qt::cyan)
            << QColor(Qt::magenta) << QColor(Qt::yellow) << QColor(0, 128, 255) << QColor(128, 128, 128)
            << QColor(Qt::white) << QColor(Qt::black);
    return colours;
}

/*!
 * How well the text painted within \a rect of \a image reads on \a tile: the
 * glyphs' cores have the text's colour, their smoothed edges lie between it
 * and the tile, so the pixel that stands out most is the text's.
 */
inline double textContrastOnTile(const QImage &image, const QRect &rect, const QColor &tile)
{
    double most = 1;
    const QRect inImage = rect & image.rect();
    for (int y = inImage.top(); y <= inImage.bottom(); ++y)
        for (int x = inImage.left(); x <= inImage.right(); ++x)
            most = std::max(most, ZuvTest::contrast(image.pixelColor(x, y), tile));
    return most;
}

} // namespace LineConTest
