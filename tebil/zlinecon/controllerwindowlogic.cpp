/*
 * Supplies the controller window with its title text, the peak values for its input meters, the
 * test for an unselected input and the conversion between gain and slider position. For the
 * meters, each monitoring packet is appended to an InputLevelHistory, and heldPeakLevels then
 * reads the largest level out of each queue. The remaining functions keep no state.
 */
#include "tebil/zlinecon/controllerwindowlogic.h"

#include "tebik/device/device.h"
#include "tebil/devconfig/devicetexts.h"

#include <QDebug>

#include <algorithm>

namespace ZlineCon {

QString controllerWindowTitle(const Tebik::Device *device)
{
    if (!device)
        return QString();
    const QString name = device->name();
    // A device that has no preset list yet has no active preset to name.
    const Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    const QString preset = syncer ? Tebil::presetLibraryStateText(syncer, QString()) : QString();
    return preset.isEmpty() ? name : name + QStringLiteral(" / ") + preset;
}

int InputLevelHistory::packetsHeld(int monitoringInterval)
{
    if (monitoringInterval <= 0)
        return 0;
    // Integer division rounds down: an interval of 30 gives 6 packets, and one above 200 gives 0.
    return std::min(HoldSpan / monitoringInterval, MaxPackets);
}

void InputLevelHistory::append(const QList<float> &levels, int monitoringInterval)
{
    const size_t count = size_t(levels.size());
    if (mQueues.size() != count) {
        qDebug() << "Adapting size of inLevelHist:" << mQueues.size() << "->" << count;
        mQueues.resize(count);
    }
    const size_t held = size_t(packetsHeld(monitoringInterval));
    for (size_t i = 0; i < count; ++i) {
        std::deque<float> &queue = mQueues[i];
        // Makes room for the new level before it is pushed. It is a loop because a longer interval
        // lowers the limit: going from 10 to 20 cuts it from 20 to 10, so 11 old levels go at
        // once. With a limit of 0 the queue is emptied and holds just the newest level.
        while (!queue.empty() && queue.size() >= held)
            queue.pop_front();
        queue.push_back(levels.at(int(i)));
    }
}

QList<float> heldPeakLevels(const InputLevelHistory &history)
{
    QList<float> result;
    result.reserve(history.size());
    for (int i = 0; i < history.size(); ++i) {
        const std::deque<float> &queue = history.queue(i);
        // For an empty range max_element returns end(), which must not be dereferenced.
        result.append(queue.empty() ? 0.0f : *std::max_element(queue.begin(), queue.end()));
    }
    return result;
}

bool isInputUnselected(int inputType, const QList<int> &choices)
{
    constexpr int InputOff = 16;
    constexpr int HighestInputType = 39;
    if (inputType < 0 || inputType > HighestInputType) {
        qWarning().noquote() << "Illegal value" << inputType << "on item of tag inputtype";
        return true;
    }
    // Off counts as unselected even when the choices list it.
    return inputType == InputOff || !choices.contains(inputType);
}

double sliderPositionToGain(int position)
{
    return position / 10.0;
}

int gainToSliderPosition(double gain)
{
    // 2.3 dB times ten is 22.999...; the nudge keeps it at 23 without moving -12.35 dB off -123.
    const double scaled = gain * 10.0;
    return int(scaled + (scaled < 0 ? -1e-9 : 1e-9));
}

} // namespace ZlineCon
