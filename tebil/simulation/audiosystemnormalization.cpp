// The stages after the routing of a build with an input signal: the headroom
// of every loudspeaker system on the global thread pool, then the input level
// of every subsystem and the finished system in the main thread.

#include "tebil/simulation/audiosystemroutingbuilder.h"

#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebik/preset/util/asyncfuture.h"
#include "tebik/preset/util/exception.h"

#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <exception>

namespace Tebil {

namespace AF = Tebik::AsyncFuture;

namespace {

//! ln(10) / 20: dB to a linear factor.
constexpr double kDbToFactor = 0.1151292546497023;

// An unset level counts as 0 dB and gives the factor 1, so the stage passes its signal unchanged.
// For example, -20 dB gives 0.1 and 6 dB about 1.995.
double factorOf(const std::optional<double> &levelDb)
{
    return std::exp(levelDb.value_or(0.0) * kDbToFactor);
}


} // namespace

QFuture<AudioSystemRoutingBuilder::NormalizationInfo>
AudioSystemRoutingBuilder::startNormalization(const std::shared_ptr<AudioSystemRoutingBuilder> &builder,
                                              const InputLevels &inputLevels)
{
    QList<SpeakerRecord> records;
    const SpeakerTable &speakers = builder->mResult.speakers;
    // The EQ rows are read here, in the main thread, so the pool task need not touch a scenario
    // object. It uses the system pointer in a record only as a table key and never dereferences
    // it.
    for (auto it = speakers.cbegin(); it != speakers.cend(); ++it)
        records << SpeakerRecord{it.value(), const_cast<LoudspeakerSystemObject *>(it.key())->autoEqRow(), it.key()};
    const Tebik::AudioSystemExcited system = builder->mResult.system;
    const int n = builder->subsystemCount();

    const QFuture<std::vector<HeadroomTable>> headroom = QtConcurrent::run([system, records, n]() {
        try {
            return computeHeadroom(system, records, n);
        } catch (const std::exception &e) {
            // Keep the reason ("Speaker power undefined", ...) for whoever reads the future.
            throw Tebik::Exception(QString::fromUtf8(e.what()));
        }
    });
    // The captured shared pointer keeps the builder alive until the pool task is done. The
    // continuation needs the main thread because normalize() reads the routes and devices of the
    // scenario.
    return AF::then(headroom, AF::mainThreadContext(), [builder, inputLevels](const std::vector<HeadroomTable> &h) {
        return builder->normalize(h, inputLevels);
    });
}

std::vector<AudioSystemRoutingBuilder::HeadroomTable>
AudioSystemRoutingBuilder::computeHeadroom(const Tebik::AudioSystemExcited &system, const QList<SpeakerRecord> &records,
                                           int subsystemCount)
{
    // A negative count would turn into a huge size, so it is clamped to zero. No record passes the
    // range test below in that case.
    std::vector<HeadroomTable> tables(std::size_t(std::max(subsystemCount, 0)));
    for (const SpeakerRecord &record : records) {
        if (record.subsystem < 0 || record.subsystem >= subsystemCount) {
            qWarning() << "Unexpected subsystem id" << record.subsystem;
            continue;
        }
        HeadroomInfo info;
        // The tightest radiator decides for the whole system. With headrooms of 4, 1.5 and 1.5 dB
        // the result is 1.5 dB with the limit of the second radiator, since an equal value does
        // not replace an earlier one. A system without radiators stays unlimited.
        for (std::size_t i = 0; i < record.speaker.radiators.size(); ++i) {
            const Tebik::AudioSystemExcited::Headroom h = system.minHeadroom(record.speaker.input(i));
            if (h.headroomDb < info.headroom)
                info = {h.headroomDb, std::int32_t(h.limitedBy)};
        }
        tables[std::size_t(record.subsystem)].insert(record.system, info);
    }
    return tables;
}

AudioSystemRoutingBuilder::InputLevels
AudioSystemRoutingBuilder::defaultInputLevels(const HeadroomTable &headroom, const InputLevels &requested) const
{
    // One requested level is enough to switch off the derivation; the other one then stays unset.
    if (requested.analog || requested.digital)
        return requested;
    InputLevels levels;
    // Each level is the smallest headroom among the systems it drives, and an undetermined system
    // counts for both. With 6 dB analog, 4 dB undetermined and 9 dB digital, both levels become 4
    // dB, which leaves 2, 0 and 5 dB after applyInputLevels().
    for (auto it = headroom.cbegin(); it != headroom.cend(); ++it) {
        const int kind = inputKindOf(it.key());
        const double h = it.value().headroom;
        if (kind != int(InputClass::Digital))
            levels.analog = levels.analog ? std::min(*levels.analog, h) : h;
        if (kind == int(InputClass::Digital) || kind == int(InputClass::Undetermined))
            levels.digital = levels.digital ? std::min(*levels.digital, h) : h;
    }
    return levels;
}

void AudioSystemRoutingBuilder::applyInputLevels(int subsystem, const InputLevels &levels,
                                                 HeadroomTable &headroom)
{
    const std::size_t s = std::size_t(subsystem);
    // The stages are shared with the matrix outputs in the audio system: its input paths now run at these levels.
    if (s < mVirtualMatrixInputs.analogGain.size())
        mVirtualMatrixInputs.analogGain[s].setGain(factorOf(levels.analog));
    if (s < mVirtualMatrixInputs.digitalGain.size())
        mVirtualMatrixInputs.digitalGain[s].setGain(factorOf(levels.digital));
    // The incoming headroom holds for an input at 0 dB, so every dB of input level takes one dB
    // away. Without a level the value stays as it is, which matches the factor 1 set above.
    for (auto it = headroom.begin(); it != headroom.end(); ++it) {
        if (inputKindOf(it.key()) != int(InputClass::Analog)) {
            if (levels.digital)
                it->headroom -= *levels.digital;
            else
                qWarning() << "digital input level couldn't be determined";
        } else {
            if (levels.analog)
                it->headroom -= *levels.analog;
            else
                qWarning() << "analog input level couldn't be determined";
        }
    }
}

int AudioSystemRoutingBuilder::inputKindOf(const LoudspeakerSystemObject *system) const
{
    return mInputKinds.value(system, int(InputClass::Analog));
}

AudioSystemRoutingBuilder::NormalizationInfo
AudioSystemRoutingBuilder::normalize(const std::vector<HeadroomTable> &headroom, const InputLevels &inputLevels)
{
    const std::size_t n = std::size_t(subsystemCount());
    NormalizationInfo info;
    // Both lists get one unset entry per subsystem before any early return, so they have the full
    // length even if nothing is normalized.
    info.analogInputLevels.assign(n, std::nullopt);
    info.digitalInputLevels.assign(n, std::nullopt);
    // Devices may have been deleted while the pool task ran, and the lookups below dereference
    // them.
    if (!guardsIntact())
        return info;
    // Each system's input class follows its routes: look them up once for all systems.
    mInputKinds.clear();
    const RouteIndex routes(routingModelOfDevices());
    for (auto it = mResult.speakers.cbegin(); it != mResult.speakers.cend(); ++it)
        mInputKinds.insert(it.key(), int(deviceInputClass(const_cast<LoudspeakerSystemObject *>(it.key()), routes)));
    // The levels must be derived before they are applied, because applyInputLevels() reduces the
    // same table. It works on a copy, so the caller's headroom stays at the 0 dB reference.
    for (std::size_t s = 0; s < n && s < headroom.size(); ++s) {
        HeadroomTable table = headroom[s];
        const InputLevels levels = defaultInputLevels(table, inputLevels);
        applyInputLevels(int(s), levels, table);
        info.analogInputLevels[s] = levels.analog;
        info.digitalInputLevels[s] = levels.digital;
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            info.headroom.insert(it.key(), it.value());
    }
    return info;
}

AudioSystemRoutingBuilder::ExtendedSystem AudioSystemRoutingBuilder::finish(const NormalizationInfo &info)
{
    // This step is chained separately after normalize(), so the guards are tested again before a
    // result keyed by these pointers is handed out.
    if (!guardsIntact())
        return emptySystem();
    mResult.headroom = info.headroom;
    mResult.analogInputLevels = info.analogInputLevels;
    mResult.digitalInputLevels = info.digitalInputLevels;
    return mResult;
}

} // namespace Tebil
