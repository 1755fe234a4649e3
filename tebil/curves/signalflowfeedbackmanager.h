#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QObject>

namespace Tebik {
class DPreset;
}

namespace Tebil {

class SignalFlowSim;

/*!
 * Writes the designed FIRs of the simulation back into its preset (taps and
 * algorithm id 4, "Generated") and marks an input's stored FIRs as not
 * generated when its joint design goes stale, so they are designed anew.
 */
class SignalFlowFeedbackManager : public QObject
{
    Q_OBJECT

public:
    SignalFlowFeedbackManager(SignalFlowSim *sim, QObject *parent = nullptr);

    /*!
     * Stores the taps of every output whose algorithm id is 0 and whose FIR
     * curve is complete with a designed filter; while the FIRs are not all
     * complete nothing is written: the next completion writes them.
     */
    void writeBackFirs();
    //! Sets the algorithm id of the outputs the input feeds from 4 back to 0.
    void onAutoLcpmFirsInvalidated(const Tebik::TIAddr &addr);

private:
    void onAllFirsCompleted();

    SignalFlowSim *mSim;
    Tebik::DPreset *mPreset;
};

} // namespace Tebil
