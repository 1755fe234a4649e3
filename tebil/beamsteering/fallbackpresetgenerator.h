#pragma once
// Computes the fallback preset of a beam system for one of its failure
// modes: the stored optimisation run again on the array without the failure
// mode's channels, its FIRs in a copy of a template preset, and an
// automatic-EQ FIR on the first input.

#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/scenario/beam/beamblob.h"
#include "tebil/scenario/scenariosimulation.h"
#include "tebil/speakerdefs/systems/failuremode.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTimer;

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

class BeamLoudspeakerSystemObject;
class BeamsteeringArray;
class ScenarioDbManager;

/*!
 * One run: build the array with the failure mode's elements muted (stage 0),
 * optimise (1), compute the automatic EQ when the system has one (2), done
 * (3). Every run ends with exactly one finished(); a failure emits failed()
 * just before it. At every end the system gets back its own muting and the
 * beam preset it had, and a system deleted during the run ends it without
 * being touched. A generator is used for one run; it lives in the GUI thread.
 */
class FallbackPresetGenerator : public QObject
{
    Q_OBJECT

public:
    //! The template is not owned and must outlive the run; the failure mode and the blob are copied.
    FallbackPresetGenerator(BeamLoudspeakerSystemObject *system, const Tebik::DPreset *templatePreset,
                            const FailureMode &failureMode, const Mom::BeamBlob &blob, ScenarioDbManager *context,
                            QObject *parent = nullptr);
    ~FallbackPresetGenerator() override;

    // Virtual so that the windows that run generators can be tested with runs that end on demand.
    virtual void start();
    virtual void cancel();

    //! 0.05 while the array builds, 0.1 to 0.8 while optimising, 0.85 during the automatic EQ, 1 when done.
    virtual double progress() const;
    //! 0 building the array, 1 optimising, 2 automatic EQ, 3 done.
    virtual int stage() const { return mStage; }
    //! The generated preset, owned by the generator; null until the FIRs are in and after a failure.
    virtual Tebik::DPreset *result() const { return mResult.get(); }
    const FailureMode &failureMode() const { return mFailureMode; }

Q_SIGNALS:
    void finished();
    void progressChanged(double progress);
    void failed(const QString &errorMessage);

private:
    void onArrayReady();
    void onOptimizationFinished();
    void onOptimizationCancelled();
    void onAutoEqReady();

    bool setupTargets();
    void startAutoEq();
    void fail(const QString &message);
    //! Gives the system back its own muting and its own beam preset.
    void restoreSystem();
    //! Stops the timer, restores the system and ends the run with finished().
    void finish();
    //! Whether a handler may still act: the run has not ended and its system is still there.
    bool stillRunning();

    QPointer<BeamLoudspeakerSystemObject> mSystem;
    const Tebik::DPreset *mTemplatePreset;
    FailureMode mFailureMode;
    Mom::BeamBlob mBlob;
    ScenarioDbManager *mContext;
    QFutureWatcher<std::shared_ptr<BeamsteeringArray>> *mArrayWatcher;
    std::shared_ptr<BeamsteeringArray> mArray;
    BeamsteeringAlgoMom *mAlgo;
    QFutureWatcher<Dad::AutoEqCurves> *mAutoEqWatcher;
    QTimer *mProgressTimer;
    int mStage = 0;
    std::unique_ptr<Tebik::DPreset> mResult;
    bool mAborted = false;
    //! The system's beam preset as it was before the automatic EQ took the result in.
    std::unique_ptr<Tebik::DPreset> mSavedPreset;
    bool mStarted = false;
    bool mEnded = false;
};

} // namespace Tebil
