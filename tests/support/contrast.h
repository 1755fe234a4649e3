#pragma once
// How well one colour reads on another: the contrast of their relative
// luminances, (L1 + 0.05) / (L2 + 0.05), from 1:1 to 21:1 (4.5:1 is the least
// a text needs).

#include <QColor>

#include <algorithm>
#include <cmath>

namespace ZuvTest {

inline double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

inline double contrast(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

//! What shows where \a top, with its alpha, lies over the opaque \a under.
inline QColor over(const QColor &top, const QColor &under)
{
    const double alpha = top.alphaF();
    const auto mix = [alpha](int a, int b) { return int(std::lround(alpha * a + (1 - alpha) * b)); };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()), mix(top.blue(), under.blue()));
}

} // namespace ZuvTest
