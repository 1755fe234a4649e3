#pragma once
// The beam-steering computation driver: it holds the array, the targets and
// the optimiser settings of one beam-steered array, runs the optimiser and
// then the FIR stage as tasks on the global thread pool, keeps the last
// results and reports a small state machine. With it the records it
// exchanges with its two background stages.

#include "tebil/beamsteering/beamparameterisation.h"
#include "tebil/beamsteering/beamrating.h"
#include "tebil/beamsteering/objectives.h"
#include "tebil/beamsteering/searchstages.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace Tebil {

class AbstractBeamsteeringAlgo : public QObject
{
    Q_OBJECT
public:
    enum State {
        NotReady = 0, //!< no array, or no sound targets
        Ready = 1, //!< inputs complete, no optimiser result that fits the array
        ResultReady = 2, //!< the optimiser result has one beam filter per beam channel
        Optimizing = 3,
        Firizing = 4,
    };
    Q_ENUM(State)

    using AbstractAmplitudeProfile = Mom::AbstractAmplitudeProfile;

    //! What the optimiser stage hands back; a value copied out of its future.
    struct OptimizerResult
    {
        //! One per beam channel of the array, in channel order.
        Mom::ElementFilters beamFilters;
        //! Beam 0's taper by frequency in Hz; the constant profile until an optimiser fills it.
        std::function<AbstractAmplitudeProfile(double)> amplitudeProfile = Mom::InterpolatingAmplitudeProfile();
        //! Per solved node, sorted by frequency.
        Mom::NodeList nodes;
        //! The best objective value reached; the largest finite double when none was.
        double cost = std::numeric_limits<double>::max();
        double secondaryCost = 0.0;
        QJsonObject stats;
    };

    //! The FIR stage's channel stacks (each ending in its designed FIR) and a rater of exactly these stacks.
    using FirResult = std::pair<BeamsteeringArray::StackList, Mom::MultiFreqRating>;

    //! One optimiser run: its own cancel flag and progress, shared with its task, and its future.
    struct OptimizerRun
    {
        std::shared_ptr<std::atomic<bool>> cancel;
        std::shared_ptr<std::atomic<double>> progress;
        QFuture<OptimizerResult> future;

        //! A new run's flag (false) and progress (0); the future is set when the task starts.
        static OptimizerRun fresh();
    };

    explicit AbstractBeamsteeringAlgo(QObject *parent = nullptr);
    ~AbstractBeamsteeringAlgo() override;

    //! Starts the optimiser stage; a stage that still runs is not stopped, its result is only no longer taken.
    void runOptimizer();
    //! Raises the current run's cancel flag and cancels both watched stages.
    void cancel();
    //! Adopts the array with its unsteered channel stacks installed; cancels the watched stages.
    void setArray(std::unique_ptr<BeamsteeringArray> array);
    //! Repeats the FIR stage on the current optimiser result.
    void runFirization();
    /*!
     * The FIR taps of a channel, first tap first: empty while not ready,
     * otherwise FIR-length zeros unless the channel has a designed FIR.
     */
    QList<double> firCoefficients(int channel) const;

    State state() const { return mState; }
    double progress() const { return mProgress->load(); }
    const OptimizerResult &optimizerResult() const { return mOptimizerResult; }
    const FirResult &firResult() const { return mFirResult; }
    quint32 firLength() const { return mFirLength; }
    /*!
     * Why the last run that reported ended without a result: the message of
     * the stage that failed. Empty after a run that finished or was cancelled.
     */
    QString failure() const { return mFailure; }

Q_SIGNALS:
    void stateChanged();
    void computationFinished();
    void computationCancelled();

protected:
    virtual OptimizerRun startOptimizer() = 0;
    virtual void adoptArray(std::unique_ptr<BeamsteeringArray> array) = 0;
    virtual QFuture<FirResult> startFirization() = 0;
    virtual bool isReady() const = 0;
    virtual bool hasResult() const = 0;

    void updateState();
    //! Cancels the watched futures without raising the cancel flag: a running task ends on its own.
    void dropWatchedStages();

    OptimizerResult mOptimizerResult;

private:
    void onOptimizerFinished();
    void onFirizationFinished();
    //! Ends a FIR stage: adopts its result if asked to, then emits the run's one end signal.
    void reportFirization(QFuture<FirResult> future, bool adoptResult);
    void watchFirization(const QFuture<FirResult> &future);

    State mState = NotReady;
    QFutureWatcher<OptimizerResult> *mOptimizerWatcher;
    QFutureWatcher<FirResult> *mFirWatcher;
    //! FIR stages replaced in the watcher before they reported; each still ends with its own signal.
    QList<QFutureWatcher<FirResult> *> mEarlierFirWatchers;
    FirResult mFirResult;
    QString mFailure;
    quint32 mFirLength = 0;
    std::shared_ptr<std::atomic<bool>> mCancel;
    std::shared_ptr<std::atomic<double>> mProgress;
    // A finished signal of a future the watcher no longer watches can still be queued.
    bool mOptimizerHandled = true;
    bool mFirHandled = true;
};

class BeamsteeringAlgoMom : public AbstractBeamsteeringAlgo
{
    Q_OBJECT
public:
    using SoundTargetList = std::variant<std::vector<Mom::SoundSegment>, std::vector<Mom::SoundArea>>;
    using SilenceTargetList =
        std::variant<std::vector<Mom::SilenceSegment>, std::vector<std::vector<Mom::SilenceSample>>>;

    //! The inputs of a computation; one alternative of each variant per beam-steering mode (line 0, area 1).
    struct Setup
    {
        SoundTargetList soundTargets;
        SilenceTargetList silenceTargets;
        Mom::OptimizerParams params;
        std::shared_ptr<BeamsteeringArray> array;

        //! Usable when the held sound-target vector is not empty, whichever mode it holds.
        bool usable() const;
        //! The targets and settings in the form the rating and the stages read.
        Mom::OptimizerSetup optimizerSetup() const;
    };

    explicit BeamsteeringAlgoMom(QObject *parent = nullptr);

    //! Both by move; cancels the watched stages.
    void setTargets(SoundTargetList soundTargets, SilenceTargetList silenceTargets);
    /*!
     * Cancels the watched stages, gives the current result's filters the new
     * interpolation and low-frequency pinning, and keeps the parameters for
     * the next run.
     */
    void setOptimizerParams(const Mom::OptimizerParams &params);
    const Mom::OptimizerParams &optimizerParams() const { return mSetup.params; }
    const Setup &setup() const { return mSetup; }
    /*!
     * Where each following run takes its generator's seed from, asked once
     * per run in the caller's thread when the run starts. Without one (the
     * default) the reproducibility switch decides.
     */
    void setRunSeedSource(std::function<quint64()> source) { mRunSeedSource = std::move(source); }

protected:
    OptimizerRun startOptimizer() override;
    void adoptArray(std::unique_ptr<BeamsteeringArray> array) override;
    QFuture<FirResult> startFirization() override;
    bool isReady() const override;
    bool hasResult() const override;

private:
    Setup mSetup;
    std::function<quint64()> mRunSeedSource;
    //! FIR stages that may still read the current result's filters.
    QList<QFuture<FirResult>> mFirTasks;
};

} // namespace Tebil
