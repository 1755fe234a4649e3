#include "tebik/protocol/v2/channelinputlevels.h"

#include <cmath>
#include <limits>

namespace Tebil {

namespace {

const QList<int> &monitoredInputs(const Tebik::DeviceSpecMini &deviceTypeId)
{
    // Dante 1 to 8 on this model; analog, AES and Dante 1 to 4 elsewhere.
    static const QList<int> danteEight{10, 11, 12, 13, 32, 33, 34, 35};
    static const QList<int> mixed{3, 4, 20, 21, 7, 8, 23, 24, 10, 11, 12, 13};
    static const Tebik::DeviceSpecMini danteModel(1, Tebik::DeviceTypeId(176), {1});
    return deviceTypeId == danteModel ? danteEight : mixed;
}

QList<int> channelPositions(const Tebik::MonitoringData &monitoring, const Tebik::TIAddr &channel,
                            const Tebik::DeviceSpecMini &deviceTypeId)
{
    const int inputType = channel.isEmpty() ? 16 : monitoring.channelModeCode(channel.last().index);
    return inputLevelPositions(inputType, deviceTypeId);
}

} // namespace

QList<int> memberInputTypeList(int inputType)
{
    switch (inputType) {
    case 2:
        return {0, 1};
    case 5:
        return {3, 4};
    case 9:
        return {7, 8};
    case 14:
        return {10, 11};
    case 15:
        return {12, 13};
    case 16:
        return {};
    case 19:
        return {17, 18};
    case 22:
        return {20, 21};
    case 25:
        return {23, 24};
    case 36:
        return {32, 33};
    case 37:
        return {34, 35};
    case 38:
        return {10, 11, 12, 13};
    case 39:
        return {32, 33, 34, 35};
    default:
        return {inputType};
    }
}

QList<int> inputLevelPositions(int inputType, const Tebik::DeviceSpecMini &deviceTypeId)
{
    const QList<int> &monitored = monitoredInputs(deviceTypeId);
    QList<int> positions;
    const QList<int> members = memberInputTypeList(inputType);
    for (int member : members) {
        const int position = int(monitored.indexOf(member));
        if (position >= 0)
            positions.append(position);
    }
    return positions;
}

double channelInputLevel(const QList<float> &levels, const Tebik::MonitoringData &monitoring,
                         const Tebik::TIAddr &channel, const Tebik::DeviceSpecMini &deviceTypeId)
{
    double sum = 0.0;
    const QList<int> positions = channelPositions(monitoring, channel, deviceTypeId);
    for (int position : positions) {
        if (position < levels.size())
            sum += double(levels.at(position));
    }
    // A negative or NaN sum comes only from a malformed report; it shows as silence.
    if (positions.isEmpty() || !(sum > 0.0))
        return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(sum);
}

int channelInputSignalState(const Tebik::MonitoringData &monitoring, const Tebik::TIAddr &channel,
                            const Tebik::DeviceSpecMini &deviceTypeId)
{
    int result = Tebik::MonitoringData::Unavailable;
    const QList<int> positions = channelPositions(monitoring, channel, deviceTypeId);
    for (int position : positions) {
        switch (monitoring.channelSignalState(position)) {
        case Tebik::MonitoringData::Clipped:
            result = Tebik::MonitoringData::Clipped;
            break;
        case Tebik::MonitoringData::Signal:
            if (result != Tebik::MonitoringData::Clipped)
                result = Tebik::MonitoringData::Signal;
            break;
        case Tebik::MonitoringData::NoSignal:
            if (result == Tebik::MonitoringData::Unavailable)
                result = Tebik::MonitoringData::NoSignal;
            break;
        case Tebik::MonitoringData::Unavailable:
            break;
        }
    }
    return result;
}

} // namespace Tebil
