#pragma once

#include <QColor>

namespace Tebik {

//! What windows drive on any level meter, with or without a scale.
class LevelMeterInterface
{
public:
    virtual void setColours(const QColor &low, const QColor &mid, const QColor &limit, double midPosition) = 0;
    //! A value in scale units.
    virtual void setValue(double value) = 0;
    //! The level drawn now, in scale units.
    virtual double displayedValue() const = 0;
    virtual ~LevelMeterInterface();

    //! The mute or the normal colours of the global style.
    void setMuteStyle(bool muted);
};

} // namespace Tebik
