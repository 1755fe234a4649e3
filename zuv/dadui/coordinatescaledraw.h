#pragma once

#include <qwt_scale_draw.h>

class QwtPlot;

namespace Zuv {
namespace Dad {

/*!
 * The scale of a view's coordinates in metres. Its labels take the room of the
 * widest label over the coordinates a view shows around a hall (a sign and four
 * digits, with the decimals of its steps where they are finer than a metre, as
 * the rigging plot's) whatever range it shows: upright beside the canvas as its extent, and
 * along the canvas (keepRoomForCoordinateLabels) as the room past each end. The
 * view, and the window that opens around it, then asks for the same size before
 * it fitted its project as after, and its canvas does not change with the label
 * that comes to stand at an end; a coordinate beyond those still widens it.
 */
class CoordinateScaleDraw : public QwtScaleDraw
{
public:
    //! \a decimals: the reserved label's, for a view whose steps are finer than a metre.
    explicit CoordinateScaleDraw(int decimals = 0)
        : mDecimals(decimals)
    {
    }

    double extent(const QFont &font) const override;
    //! The width of the widest label the scale reserves room for, in the font.
    double reservedLabelWidth(const QFont &font) const;

private:
    int mDecimals;
};

/*!
 * The plot's bottom axis keeps half the reserved label beyond each end of its
 * scale, in the axis's font now; called as the plot lays itself out, since a
 * style sheet changes the font once the plot is shown.
 */
void keepRoomForCoordinateLabels(QwtPlot *plot);

} // namespace Dad
} // namespace Zuv
