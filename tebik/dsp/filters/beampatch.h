#pragma once

namespace Tebik {

/*!
 * One beam at one frequency: gain, delay and phase, and a Gaussian taper
 * over the element positions, exp(-(x - centerX)^2 * widthX - (y - centerY)^2 * widthY).
 */
struct BeamPatch
{
    double gain = 1.0; //!< linear
    double widthX = 0.0;
    double centerX = 0.0;
    double delay = 0.0; //!< seconds
    double phase = 0.0; //!< radians
    double widthY = 0.0;
    double centerY = 0.0;

    //! Taper factor of an element at (x, y).
    double taperAt(double x, double y) const;
};

} // namespace Tebik
