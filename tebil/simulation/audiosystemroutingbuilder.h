#pragma once

#include "tebil/simulation/amplifierfilterchains.h"

#include "tebik/dsp/audiosystem/audiosystemexcited.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Tebik {
struct ExcitationSpectrum;
}

namespace Tebil {

class AmplifierGenericObject;
class LoudspeakerSystemObject;
class RoutingModel;
class ScenarioDbManager;

/*!
 * Wires the speakers and DSPs collected for a scenario into one audio system
 * as its routing table says, refuses systems of different subsystems on one
 * amplifier channel and, with an input signal, finds the headroom of every
 * loudspeaker system and the input level of every subsystem.
 *
 * A subsystem is the group of systems that share one automatic EQ (its row in
 * the scenario's automatic-EQ model); virtual-matrix output s feeds its analog
 * inputs, output n + s its digital inputs.
 *
 * Construction, routing and the normalisation stages run in the main thread;
 * only the headroom computation runs on the global thread pool, on a copy.
 */
class AudioSystemRoutingBuilder
{
public:
    //! Input levels in dB asked for every subsystem; both unset: derived from the headroom.
    struct InputLevels
    {
        std::optional<double> analog;
        std::optional<double> digital;
    };

    struct HeadroomInfo
    {
        enum LimitedBy { DspOutput = 0, SpeakerPower = 1, DspInput = 2 };
        //! dB at the current input level; the largest finite double: unlimited.
        double headroom = std::numeric_limits<double>::max();
        std::int32_t limitedBy = DspOutput;
    };

    using HeadroomTable = QHash<const LoudspeakerSystemObject *, HeadroomInfo>;
    using SpeakerTable = QHash<const LoudspeakerSystemObject *, Tebik::AudioSystem::Speaker>;

    struct NormalizationInfo
    {
        HeadroomTable headroom;
        std::vector<std::optional<double>> analogInputLevels;
        std::vector<std::optional<double>> digitalInputLevels;
    };

    //! The simulated sound system of a scenario.
    struct ExtendedSystem
    {
        //! Speakers, DSPs, connections, environment, and the excitation filter with the input signal.
        Tebik::AudioSystemExcited system;
        //! Empty unless normalisation ran.
        HeadroomTable headroom;
        SpeakerTable speakers;
        std::vector<std::optional<double>> analogInputLevels;
        std::vector<std::optional<double>> digitalInputLevels;
        //! Only a refused build has any; everything else is empty then.
        QList<const LoudspeakerSystemObject *> conflictingSpeakers;
    };

    //! One loudspeaker system as the headroom task sees it.
    struct SpeakerRecord
    {
        Tebik::AudioSystem::Speaker speaker;
        int subsystem = -1;
        const LoudspeakerSystemObject *system = nullptr;
    };

    /*!
     * Builds the system. The future is finished at once for a refused build,
     * without input signal or without speakers; otherwise it finishes after
     * the normalisation, cancelled with the exception of a failed headroom
     * computation.
     */
    static QFuture<ExtendedSystem> build(ScenarioDbManager *manager, SpeakerTable speakers, AmpDspTable dsps,
                                         VirtualMatrixDsp virtualMatrixInputs,
                                         std::shared_ptr<const Tebik::ExcitationSpectrum> inputSignal,
                                         const InputLevels &inputLevels);

    //! The audio system with the scenario's environment, every speaker and every DSP, nothing connected.
    AudioSystemRoutingBuilder(ScenarioDbManager *manager, SpeakerTable speakers, AmpDspTable dsps,
                              VirtualMatrixDsp virtualMatrixInputs);

    //! Input signal, systems with their own DSP, the conflict test and the routing table.
    void route(std::shared_ptr<const Tebik::ExcitationSpectrum> inputSignal);

    //! Starts the headroom task and chains the normalisation on it, in the main thread.
    static QFuture<NormalizationInfo> startNormalization(const std::shared_ptr<AudioSystemRoutingBuilder> &builder,
                                                         const InputLevels &inputLevels);
    /*!
     * The headroom of every record at input level 0 dB, by subsystem (n
     * tables). Records outside the subsystems are left out with a warning.
     * Throws Tebik::AudioSystemInconsistency from the audio system.
     */
    static std::vector<HeadroomTable> computeHeadroom(const Tebik::AudioSystemExcited &system,
                                                      const QList<SpeakerRecord> &records, int subsystemCount);
    //! Chooses and applies the input levels; no headroom and unset levels once a guarded object is gone.
    NormalizationInfo normalize(const std::vector<HeadroomTable> &headroom, const InputLevels &inputLevels);
    //! The finished system; an empty one once a guarded object is gone.
    ExtendedSystem finish(const NormalizationInfo &info);

    const ExtendedSystem &result() const { return mResult; }
    bool hasInputSignal() const { return mHasInputSignal; }
    //! The number of subsystems the virtual matrix feeds.
    int subsystemCount() const { return int(mVirtualMatrixInputs.analogGain.size()); }

    //! An empty system: the default audio system with its excitation filter, nothing else.
    static ExtendedSystem emptySystem();

private:
    using PortMap = std::map<Tebik::AudioSystem::Input, int>;

    //! route() up to the routing table: false when conflicting systems refuse the build.
    bool prepareRouting(std::shared_ptr<const Tebik::ExcitationSpectrum> inputSignal);
    //! After the routing: the result as it stands, or the normalisation chained on it.
    static QFuture<ExtendedSystem> afterRouting(const std::shared_ptr<AudioSystemRoutingBuilder> &builder,
                                                const InputLevels &inputLevels);

    void connectOwnDspSystems();
    //! The subsystem of every amplifier input feeding a system; the conflicting systems.
    PortMap assignSubsystems(QList<const LoudspeakerSystemObject *> &conflicts);
    void routeConnections(const PortMap &subsystems);
    RoutingModel *routingModelOfDevices() const;
    bool guardsIntact() const;
    //! The levels of one subsystem: as asked, or derived from its headroom when neither is given.
    InputLevels defaultInputLevels(const HeadroomTable &headroom, const InputLevels &requested) const;
    void applyInputLevels(int subsystem, const InputLevels &levels, HeadroomTable &headroom);
    //! The input class of a system as normalize() found it from the routing.
    int inputKindOf(const LoudspeakerSystemObject *system) const;

    ScenarioDbManager *mManager = nullptr;
    AmpDspTable mDsps;
    VirtualMatrixDsp mVirtualMatrixInputs;
    QList<QPointer<QObject>> mGuards;
    bool mHasInputSignal = true;
    ExtendedSystem mResult;
    QHash<const LoudspeakerSystemObject *, int> mInputKinds;
    //! Between the two halves of a build's routing.
    PortMap mSubsystems;
};

/*!
 * Connects the outputs of a system's own DSP to its speaker: DSP outputs
 * count over the channels of the components' DSP descriptions (from the
 * bottom component when the system is routed from the bottom), each channel
 * driving the element its route names.
 */
void connectSystemDsp(Tebik::AudioSystem &system, const Tebik::AudioSystem::DSP &dsp,
                      const Tebik::AudioSystem::Speaker &speaker, LoudspeakerSystemObject *loudspeakerSystem);

//! The audio system of one self-powered system alone.
Tebik::AudioSystem singleSystemAudioSystem(LoudspeakerSystemObject *loudspeakerSystem,
                                           const Tebik::AudioSystem::Speaker &speaker,
                                           const Tebik::AudioSystem::DSP &dsp, double temperature, double humidity,
                                           bool airAbsorption);

//! The DSP channels of a hardware input port ("hwi.N", N from 0 to 39) and its input class.
struct HardwareInputPort
{
    QList<int> channels;
    //! InputClass: 0 analog, 2 digital, 3 any other.
    int inputClass = 3;
};
//! Another port id logs "Unsupported port id:" and gives no channels.
HardwareInputPort parseHardwareInputPort(const QString &portId, AmplifierGenericObject *amplifier,
                                         const Tebik::DPreset *preset);
//! Positions of the preset's inputs whose type, resolved by the amplifier's user input, is t.
QList<int> dspChannelsOfInputType(int t, AmplifierGenericObject *amplifier, const Tebik::DPreset *preset);

} // namespace Tebil
