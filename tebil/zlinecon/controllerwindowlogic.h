#pragma once

#include <QList>
#include <QString>

#include <deque>
#include <vector>

namespace Tebik {
class Device;
}

namespace ZlineCon {

/*!
 * The controller window's title for the device: its name, then " / " and
 * the active preset's text ("*" while changed, the preset it derives from)
 * when a preset is active.
 */
QString controllerWindowTitle(const Tebik::Device *device);

/*!
 * The input levels of the last monitoring packets, one queue per level, so
 * that the meters can show the peak of a fixed span of time whatever the
 * monitoring interval.
 */
class InputLevelHistory
{
public:
    //! The span the held levels cover, in units of 10 ms.
    static constexpr int HoldSpan = 200;
    //! No queue grows beyond this, however short the interval.
    static constexpr int MaxPackets = 1000;

    //! The number of packets within the span at the interval (units of 10 ms); 0 for no interval.
    static int packetsHeld(int monitoringInterval);

    /*!
     * Appends one packet's levels. A packet with another number of levels
     * than the last one keeps the queues it shares with it, drops the
     * surplus ones or adds empty ones.
     */
    void append(const QList<float> &levels, int monitoringInterval);

    int size() const { return int(mQueues.size()); }
    const std::deque<float> &queue(int i) const { return mQueues.at(size_t(i)); }

private:
    std::vector<std::deque<float>> mQueues;
};

//! The largest level of every queue; 0 for an empty queue.
QList<float> heldPeakLevels(const InputLevelHistory &history);

/*!
 * Whether a channel has no input the user chose: "Off" (16), a device that
 * offers no inputs, a type it does not offer, or a value outside the 0 to 39
 * of the description (logged).
 */
bool isInputUnselected(int inputType, const QList<int> &choices);

//! The gain sliders move in steps of 0.1 dB: position -123 is -12.3 dB.
double sliderPositionToGain(int position);
//! The position of a gain, truncated toward zero (-12.35 dB is -123, 0.29 dB is 2).
int gainToSliderPosition(double gain);

} // namespace ZlineCon
