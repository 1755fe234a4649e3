/*
 * Enumerates the splay combinations of a system as packed 64-bit options and turns an option back
 * into angles. The enumeration and the candidate lists must come from the same system state,
 * because an option holds only indices: both sides give no byte to a joint with fewer than two
 * allowed angles, and both take the allowed angles in the order of the rigging lookup. Decoding
 * walks the bytes of an option along the candidate lists.
 */
#include "tebil/scenario/loudspeakers/splaysearch.h"

#include "tebil/scenario/loudspeakers/speakersystemdata.h"

#include <QString>

#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace Tebil::Dad {

namespace {

constexpr int optionBytes = 8;
constexpr quint64 unusedByte = 0xFF;

// Index 0 is the lowest byte: 0x0201 gives 1 for index 0 and 2 for index 1. Index 8 would shift by
// the full 64 bits, which C++ leaves undefined, so it throws first.
int optionByte(quint64 option, int index)
{
    if (index >= optionBytes)
        throw std::out_of_range("A splay option holds at most eight varying angles");
    return static_cast<int>((option >> (8 * index)) & 0xFF);
}

// Builds the exception and leaves throwing to the caller. Sizes 3 and 256 appear in the message as
// "3 x 256".
std::length_error tooManyOptions(const std::vector<size_t> &sizes)
{
    QStringList factors;
    for (size_t size : sizes)
        factors << QString::number(size);
    return std::length_error(
        QStringLiteral("The splay search space of %1 combinations is too large").arg(factors.join(QStringLiteral(" x ")))
            .toStdString());
}

} // namespace

SplayCandidates splayCandidates(const SpeakerSystemData &systemData)
{
    SplayCandidates result;
    const int n = systemData.componentCount();
    for (int j = 1; j < n; ++j) {
        // The top angle goes in front of the first joint's list, and only when no pin point
        // determines it.
        if (j == 1 && !systemData.balanceTop()) {
            const QList<double> &top = systemData.topAngleCandidates();
            result.candidates.push_back(top.isEmpty() ? std::vector<double>{systemData.componentAngle(0)}
                                                      : std::vector<double>(top.cbegin(), top.cend()));
        }
        const QList<double> allowed = systemData.allowedAngles(j);
        result.candidates.push_back(allowed.size() > 1 ? std::vector<double>(allowed.cbegin(), allowed.cend())
                                                       : std::vector<double>{systemData.componentAngle(j)});
    }
    result.balanceTop = systemData.balanceTop();
    result.chain = arrayChain(systemData, true);
    return result;
}

std::vector<double> SplayCandidates::optionAngles(quint64 option)
{
    const size_t p = balanceTop ? 1 : 0;
    std::vector<double> result(candidates.size() + p, 0.0);
    // When balancing, byte 0 holds the pin point, so the joints start at byte 1. A list with one
    // angle uses no byte: with lists of 3, 1 and 2 angles, bytes 1 and 2 belong to the first and
    // the third.
    int next = static_cast<int>(p);
    for (size_t k = 0; k < candidates.size(); ++k) {
        const std::vector<double> &list = candidates[k];
        result[k + p] = list.size() > 1 ? list.at(static_cast<size_t>(optionByte(option, next++))) : list.front();
    }
    if (balanceTop) {
        const size_t n = std::min(result.size(), chain.entries.size());
        // The balanced angle is computed from the chain, so the chain must first hold this
        // option's joint angles and a top angle of 0, not what an earlier option left there.
        for (size_t j = 0; j < n; ++j)
            chain.entries[j].angle = j == 0 ? 0.0 : result[j];
        result[0] = chain.balancedTopAngle(optionByte(option, 0));
    }
    return result;
}

std::vector<quint64> SpeakerSystemData::splayOptions() const
{
    std::vector<size_t> sizes;
    sizes.reserve(static_cast<size_t>(componentCount()) + 1);
    const ComponentHeader frame = frameHeader();
    // Pushed even for a single pin point, because optionAngles reads byte 0 whenever it balances.
    // A frame without pin points makes the product zero and so yields no options.
    if (mBalanceTop)
        sizes.push_back(static_cast<size_t>(frame.pinPoints().size()));
    else if (mTopAngleCandidates.size() > 1)
        sizes.push_back(static_cast<size_t>(mTopAngleCandidates.size()));
    for (int j = 1; j < componentCount(); ++j) {
        const int allowed = RiggingGeometry::lookup(componentInfo(j - 1), componentInfo(j), frame).allowed_angles.size();
        if (allowed > 1)
            sizes.push_back(static_cast<size_t>(allowed));
    }

    // The list is the product of the dimensions: refuse what cannot be held before building anything.
    std::vector<quint64> options;
    size_t total = 1;
    for (size_t d = 0; d < sizes.size(); ++d) {
        const size_t size = sizes[d];
        // A byte holds indices 0 to 254: 0xFF marks an unused byte.
        if (d < static_cast<size_t>(optionBytes) && size > unusedByte)
            throw tooManyOptions(sizes);
        // Dividing the limit avoids the overflow that multiplying first could cause. A size of
        // zero is skipped here and turns the total into zero.
        if (size != 0 && total > options.max_size() / size)
            throw tooManyOptions(sizes);
        total *= size;
    }
    try {
        options.reserve(total);
    } catch (const std::bad_alloc &) {
        throw tooManyOptions(sizes);
    }
    if (total == 0)
        return options;

    // Counts through the dimensions like an odometer, the first one slowest.
    std::vector<size_t> index(sizes.size(), 0);
    for (size_t count = 0; count < total; ++count) {
        // Bytes without a dimension stay 0xFF. For sizes 2 and 3 the first option is
        // 0xFFFFFFFFFFFF0000 and the second 0xFFFFFFFFFFFF0100, since the last dimension moves
        // first. Without any dimension the single option is all ones.
        quint64 option = ~quint64(0);
        for (size_t d = 0; d < sizes.size() && d < static_cast<size_t>(optionBytes); ++d)
            option = (option & ~(unusedByte << (8 * d))) | (quint64(index[d]) << (8 * d));
        options.push_back(option);
        for (size_t d = sizes.size(); d-- > 0;) {
            if (++index[d] < sizes[d])
                break;
            index[d] = 0;
        }
    }
    return options;
}

} // namespace Tebil::Dad
