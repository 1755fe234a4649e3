#include "tebik/config/amplifiercharacteristic.h"

#include <QDebug>

#include <climits>
#include <cmath>
#include <initializer_list>
#include <iterator>

namespace Tebik {

namespace {

bool isOneOf(int value, std::initializer_list<int> values)
{
    for (int v : values) {
        if (v == value)
            return true;
    }
    return false;
}

ChannelCharacteristic record(double minLoad, double externalGainDb, double maxLevelDbu,
                             std::initializer_list<std::pair<double, double>> powers)
{
    ChannelCharacteristic c;
    for (const auto &p : powers)
        c.powerByLoad.insert(p.first, p.second);
    c.minLoad = minLoad;
    c.externalGainDb = externalGainDb;
    c.maxLevelDbu = maxLevelDbu;
    return c;
}

HardwareOutputRoute to(int output, bool inverted = false)
{
    HardwareOutputRoute r;
    r.output = output;
    r.inverted = inverted;
    return r;
}

} // namespace

AmplifierCharacteristic::ModelTable AmplifierCharacteristic::buildModelTable()
{
    const ChannelCharacteristic a = record(2.0, 26.0, 10.85, {{2.7, 725}, {4.0, 490}, {8.0, 245}});
    const ChannelCharacteristic b = record(4.0, 32.0, 10.85, {{4.0, 1050}, {8.0, 900}});
    const ChannelCharacteristic c = record(4.0, 26.0, 12.06, {{4.0, 800}, {8.0, 400}});
    const ChannelCharacteristic d = record(8.0, 32.0, 12.06, {{8.0, 1400}});
    const ChannelCharacteristic e = record(4.0, 32.0, 12.06, {{4.0, 2000}, {8.0, 1550}});
    const ChannelCharacteristic f = record(8.0, 32.0, 12.06, {{8.0, 1550}});
    const ChannelCharacteristic g = record(4.0, 26.0, 11.34, {{4.0, 500}, {8.0, 245}});
    const ChannelCharacteristic h = record(8.0, 26.0, 11.34, {{8.0, 220}, {16.0, 120}});
    const ChannelCharacteristic i = record(2.0, 27.6, 10.85, {{2.0, 900}, {2.7, 1200}, {4.0, 810}, {8.0, 410}});
    const ChannelCharacteristic j = record(4.0, 33.6, 10.85, {{4.0, 1500}, {6.67, 1500}});
    const ChannelCharacteristic k = record(2.0, 26.0, -0.92, {{2.7, 725}, {4.0, 490}, {8.0, 245}});
    const ChannelCharacteristic l = record(0.0, 0.0, 7.55, {});
    const ChannelCharacteristic m = record(0.0, 0.0, 10.0, {});
    const ChannelCharacteristic n = record(0.0, 0.0, 18.02, {});
    const ChannelCharacteristic p = record(1.0, 26.0, 12.0, {{1.0, 10000}});

    ModelTable table;
    const auto assign = [&table](std::initializer_list<int> types, const GroupTable &groups) {
        for (int t : types)
            table.insert(t, groups);
    };
    assign({128, 133, 139, 150}, {{{0}, a}, {{1}, a}, {{0, 1}, b}});
    assign({129}, {{{0}, c}, {{1}, c}, {{0, 1}, d}});
    assign({130}, {{{0}, e}});
    assign({131}, {{{0}, e}, {{1}, c}});
    assign({132}, {{{0}, e}, {{1}, c}, {{2}, c}, {{1, 2}, f}});
    assign({136, 145, 152, 153}, {{{0}, a}, {{1}, a}, {{2}, a}, {{3}, a}, {{0, 1}, b}, {{2, 3}, b}});
    assign({138, 141, 147}, {{{0}, g}, {{1}, h}});
    assign({140, 146}, {{{0}, g}});
    assign({142, 148}, {{{0}, g}, {{1}, h}, {{3}, a}});
    assign({143, 149}, {{{0}, g}, {{1}, h}, {{2}, a}, {{3}, a}, {{2, 3}, b}});
    assign({144, 151}, {{{0}, a}, {{1}, a}, {{3}, a}, {{0, 1}, b}});
    assign({155}, {{{0}, a}, {{1}, a}, {{2}, a}, {{3}, k}, {{0, 1}, b}});
    assign({156}, {{{0}, i}, {{1}, i}, {{0, 1}, j}});
    assign({157}, {{{0}, i}, {{1}, i}, {{2}, i}, {{3}, i}, {{0, 1}, j}, {{2, 3}, j}});
    assign({65}, {{{}, l}});
    assign({72}, {{{}, m}});
    assign({134}, {{{}, n}});
    assign({176}, {{{}, p}});
    return table;
}

const AmplifierCharacteristic::ModelTable &AmplifierCharacteristic::modelTable()
{
    static const ModelTable table = buildModelTable();
    return table;
}

QList<HardwareOutputRoute> hardwareOutputRouting(int deviceType, int bridgingMode,
                                                 const QList<HardwareOutputRoute> &customRoutes)
{
    if (bridgingMode == 4)
        return customRoutes;
    if (isOneOf(deviceType, {130, 140, 146}))
        return {to(0)};
    if (bridgingMode < 0 || bridgingMode > 3)
        return {};

    if (isOneOf(deviceType, {128, 129, 131, 133, 138, 139, 141, 147, 150, 156})) {
        switch (bridgingMode) {
        case 0: return {to(0), to(1)};
        case 1: return {to(0), to(0, true)};
        default: return {};
        }
    }
    if (deviceType == 132) {
        switch (bridgingMode) {
        case 0: return {to(0), to(1), to(2)};
        case 1: return {to(0), to(1), to(1, true)};
        default: return {};
        }
    }
    if (isOneOf(deviceType, {136, 145, 152, 153, 155, 157})) {
        switch (bridgingMode) {
        case 0: return {to(0), to(1), to(2), to(3)};
        case 1: return {to(0), to(0, true), to(1), to(2)};
        case 2: return {to(0), to(1), to(2), to(2, true)};
        default: return {to(0), to(0, true), to(1), to(1, true)};
        }
    }
    if (isOneOf(deviceType, {143, 149})) {
        switch (bridgingMode) {
        case 0: return {to(0), to(1), to(2), to(3)};
        case 1: return {to(0), to(1), to(2), to(2, true)};
        default: return {};
        }
    }
    if (isOneOf(deviceType, {142, 144, 148, 151})) {
        switch (bridgingMode) {
        case 0: return {to(0), to(1), to(-1), to(2)};
        case 1: return {to(0), to(0, true), to(-1), to(1)};
        default: return {};
        }
    }
    return {};
}

AmplifierCharacteristic::AmplifierCharacteristic(int deviceType, const AmplifierRouting &routing)
    : mDeviceType(deviceType)
    , mBridgingMode(routing.bridgingMode)
    , mCustomRoutes(routing.routes)
{
    refreshOutputRouting();
}

AmplifierCharacteristic::~AmplifierCharacteristic() = default;

void AmplifierCharacteristic::setRouting(int deviceType, const AmplifierRouting &routing)
{
    mDeviceType = deviceType;
    if (!hardwareOutputRouting(deviceType, routing.bridgingMode, routing.routes).isEmpty()) {
        mBridgingMode = routing.bridgingMode;
        mCustomRoutes = routing.routes;
    } else {
        mBridgingMode = 0;
        mCustomRoutes.clear();
    }
    refreshOutputRouting();
}

void AmplifierCharacteristic::refreshOutputRouting()
{
    mOutputs = computeOutputRouting();
}

QList<HardwareOutputRoute> AmplifierCharacteristic::outputRouting() const
{
    return hardwareOutputRouting(mDeviceType, mBridgingMode, mCustomRoutes);
}

QList<ChannelCharacteristic> AmplifierCharacteristic::computeOutputRouting() const
{
    const ModelTable &table = modelTable();
    const auto entry = table.constFind(mDeviceType);
    if (entry == table.cend())
        return {};
    const GroupTable &groups = entry.value();
    if (hasSinglePowerTable())
        return {groups.value(QList<int>())};

    const QList<HardwareOutputRoute> routing = outputRouting();
    int lastOutput = -1;
    for (const HardwareOutputRoute &r : routing)
        lastOutput = qMax(lastOutput, r.output);

    QList<ChannelCharacteristic> result;
    for (int out = 0; out <= lastOutput; ++out) {
        QList<int> channels;
        bool polarityDiffers = false;
        for (int ch = 0; ch < routing.size(); ++ch) {
            if (routing.at(ch).output != out)
                continue;
            if (!channels.isEmpty() && routing.at(ch).inverted != routing.at(channels.first()).inverted)
                polarityDiffers = true;
            channels.append(ch);
        }
        if (channels.isEmpty()) {
            qWarning() << "Out #" << out << "missing in routing!";
            result.append(ChannelCharacteristic());
        } else if (!polarityDiffers) {
            result.append(groups.value(QList<int>{channels.first()}));
        } else {
            result.append(groups.value(channels));
        }
    }
    return result;
}

ChannelCharacteristic AmplifierCharacteristic::modeTable(int index) const
{
    if (hasSinglePowerTable())
        return mOutputs.isEmpty() ? ChannelCharacteristic() : mOutputs.first();
    if (index >= 0 && index < mOutputs.size())
        return mOutputs.at(index);
    return ChannelCharacteristic();
}

double AmplifierCharacteristic::minLoadImpedance(int index) const
{
    if (isFirstRouteEmpty())
        return 0.0;
    return modeTable(index).minLoad;
}

double AmplifierCharacteristic::externalGainDb(int index) const
{
    return modeTable(index).externalGainDb;
}

double AmplifierCharacteristic::maxOutputLevelDbu(int index) const
{
    return modeTable(index).maxLevelDbu;
}

double AmplifierCharacteristic::maxOutputVoltage(int index) const
{
    return 0.7746 * std::exp(maxOutputLevelDbu(index) * 0.1151292546497023) / levelDivisor();
}

double AmplifierCharacteristic::levelDivisor() const
{
    const int t = mDeviceType;
    const bool scaled = t == 65 || (t >= 128 && t <= 133) || t == 135 || t == 136 || (t >= 138 && t <= 153)
                        || (t >= 155 && t <= 157);
    return scaled ? 1.1817 : 1.0;
}

double AmplifierCharacteristic::powerAtLoad(int index, double ohms) const
{
    return interpolatePower(modeTable(index).powerByLoad, ohms);
}

double AmplifierCharacteristic::interpolatePower(const QMap<double, double> &powerByLoad, double ohms)
{
    if (powerByLoad.isEmpty())
        return 0.0;
    const double rn = powerByLoad.lastKey();
    const double pn = powerByLoad.last();
    if (ohms >= rn || powerByLoad.size() == 1)
        return pn * rn / ohms;

    // a: first key at or above the load, but at most the second-largest key; b follows it.
    auto a = powerByLoad.lowerBound(ohms);
    const auto secondLargest = std::prev(powerByLoad.cend(), 2);
    if (a == powerByLoad.cend() || secondLargest.key() < a.key())
        a = secondLargest;
    const auto b = std::next(a);
    const double ra = a.key(), pa = a.value();
    const double rb = b.key(), pb = b.value();
    return pb + (1.0 / ohms - 1.0 / rb) * (pa - pb) / (1.0 / ra - 1.0 / rb);
}

int AmplifierCharacteristic::outputCount() const
{
    return mDeviceType == 64 ? 6 : mOutputs.size();
}

int AmplifierCharacteristic::channelLimit() const
{
    return mDeviceType == 154 ? 4 : INT_MAX;
}

bool AmplifierCharacteristic::hasSinglePowerTable() const
{
    return isOneOf(mDeviceType, {65, 72, 134, 135, 154, 176, 177});
}

bool AmplifierCharacteristic::isFirstRouteEmpty() const
{
    return mOutputs.isEmpty() || mOutputs.first().powerByLoad.isEmpty();
}

bool AmplifierCharacteristic::hasNoOutputRouting() const
{
    return mOutputs.isEmpty();
}

QList<int> AmplifierCharacteristic::inputTypes() const
{
    switch (mDeviceType) {
    case 64:
        return {3, 4, 5, 10, 11, 14, 12, 13, 15, 16};
    case 65:
        return {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 14, 12, 13, 15, 16};
    case 72:
    case 134:
        return {0};
    case 154:
        return {0, 1, 2, 17, 18, 19, 3, 4, 5, 20, 21, 22, 7, 8, 9, 23, 24, 25, 10, 11, 14, 12, 13, 15};
    case 176:
    case 177:
        return {3, 4, 5, 20, 21, 22, 7, 8, 9, 23, 24, 25, 10, 11, 14, 12, 13, 15};
    default:
        return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 12, 13, 15};
    }
}

QList<int> AmplifierCharacteristic::availableInputs(bool fullUserSelectionMode) const
{
    QList<int> result = inputTypes();
    if (fullUserSelectionMode) {
        // User2, User3, User4, UserSum, UserSum34: only the first user choice stays.
        for (int t : {1, 17, 18, 2, 19})
            result.removeAll(t);
    }
    return result;
}

QList<int> AmplifierCharacteristic::physicalInputTypes() const
{
    QList<int> result;
    const QList<int> all = inputTypes();
    for (int t : all) {
        if (!isOneOf(t, {0, 1, 2, 5, 9, 14, 15, 17, 18, 19, 22, 25, 16}))
            result.append(t);
    }
    return result;
}

bool AmplifierCharacteristic::supportsChannelGroup(int deviceType, const QList<int> &group)
{
    const ModelTable &table = modelTable();
    const auto entry = table.constFind(deviceType);
    return entry != table.cend() && entry.value().contains(group);
}

bool AmplifierCharacteristic::haveEqualChannels(int deviceType, const QList<int> &group)
{
    const GroupTable groups = modelTable().value(deviceType);
    for (int i = 1; i < group.size(); ++i) {
        if (groups.value(QList<int>{group.at(i)}) != groups.value(QList<int>{group.first()}))
            return false;
    }
    return true;
}

double defaultDeviceTypeLevelDb(const AmplifierCharacteristic &characteristic)
{
    switch (characteristic.deviceType()) {
    case 64:
    case 72:
        return 0.0;
    case 65:
        return -0.15;
    case 134:
        return 28.47;
    case 154:
        return 29.8;
    case 176:
    case 177:
        return 23.0;
    case 257:
    case 1025:
        return 24.2;
    case 273:
        return 28.15;
    default:
        return otherDeviceTypesLevelDb;
    }
}

} // namespace Tebik
