#pragma once

#include "tebil/curves/firresult.h"

#include "tebik/preset/tree/tiaddr.h"

#include <QFuture>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QObject>
#include <atomic>
#include <memory>
#include <vector>

namespace Tebik {
class DPreset;
}

namespace Tebil {

class CurveCalculator;
class MeasurementListModel;

/*!
 * The joint, phase-matched design of the crossover FIRs of every output fed
 * by one input. Each output's FIR is handed out through a future; the run
 * starts once every pre-FIR curve of the group is complete and is cancelled
 * by any change of the preset that bears on it.
 */
class AutoLcpmComputation : public QObject
{
    Q_OBJECT

public:
    AutoLcpmComputation(Tebik::DPreset *preset, const Tebik::TIAddr &inputAddr, MeasurementListModel *measurements,
                        std::vector<std::shared_ptr<CurveCalculator>> calculators);
    ~AutoLcpmComputation() override;

    /*!
     * The FIR of the output at that position. A future whose FIR was
     * delivered and handed out before counts as taken: asking again starts a
     * new joint run for the whole group.
     */
    QFuture<FirResult> firFuture(int position);
    //! Cancels every open future and the running design.
    void invalidate();
    bool isRelevantChange(const Tebik::TIAddr &addr) const;
    Tebik::TIAddr inputAddress() const { return mInputAddr; }

Q_SIGNALS:
    void previousResultInvalidated();

private:
    void dropPromises();
    void onValueChanged(const Tebik::TIAddr &addr);
    void onCalculatorCompleted();
    bool allComplete() const;
    void startRun();
    void distribute();

    struct Promise
    {
        QFutureInterface<FirResult> iface;
        bool handedOut = false;
    };
    QFutureWatcher<std::vector<FirResult>> *mWatcher;
    std::vector<Promise> mPromises;
    Tebik::DPreset *mPreset;
    Tebik::TIAddr mInputAddr;
    MeasurementListModel *mMeasurements;
    std::vector<std::shared_ptr<CurveCalculator>> mCalculators;
    std::shared_ptr<std::atomic<bool>> mCancel;
    // The cancel flag of the run the watcher watches: a cancelled run's result is never handed out.
    std::shared_ptr<std::atomic<bool>> mWatchedCancel;
    bool mWaiting = false;
};

} // namespace Tebil
