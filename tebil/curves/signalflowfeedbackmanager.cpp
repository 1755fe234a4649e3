/*
 * Carries designed FIRs from the simulation back into its preset and reopens them when their joint
 * design goes stale. The algorithm id of each output drives the cycle: 0 asks for a design,
 * storing the taps moves it to 4, and an invalidation moves it back to 0. Other ids are left alone
 * in both directions. Both paths are started by signals of the simulation, and writing can also be
 * called directly.
 */
#include "tebil/curves/signalflowfeedbackmanager.h"

#include "tebil/curves/signalflowsim.h"

#include "tebil/devpresets/rules/inputrouting.h"

#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>

namespace Tebil {

namespace {

constexpr int notGenerated = 0;
constexpr int generated = 4;
constexpr int offInputType = 16;

} // namespace

// The preset pointer is fetched from the simulation once, so sim must not be null and its preset
// has to remain the same object.
SignalFlowFeedbackManager::SignalFlowFeedbackManager(SignalFlowSim *sim, QObject *parent)
    : QObject(parent), mSim(sim), mPreset(sim->preset())
{
    connect(sim, &SignalFlowSim::allFirsCompleted, this, &SignalFlowFeedbackManager::onAllFirsCompleted);
    connect(sim, &SignalFlowSim::autoLcpmFirsInvalidated, this, &SignalFlowFeedbackManager::onAutoLcpmFirsInvalidated);
}

void SignalFlowFeedbackManager::onAllFirsCompleted()
{
    // A failed write must not escape the simulation's signal: the preset keeps what was written so far.
    try {
        // Exceptions are caught only on this path; a direct caller of writeBackFirs() has to
        // handle them.
        writeBackFirs();
    } catch (const std::exception &e) {
        qCritical() << "Writing back the designed FIRs failed:" << e.what();
    }
}

void SignalFlowFeedbackManager::writeBackFirs()
{
    if (!mSim->allFirsComplete())
        return;
    Tebik::TreeItem *device = mPreset->deviceItem();
    const int n = device->childCount(QStringLiteral("output"));
    for (int j = 0; j < n; ++j) {
        Tebik::TreeItem *output = device->child(QStringLiteral("output"), j);
        if (const Tebik::TreeItem *type = output->findChild(QStringLiteral("inputtype"))) {
            const int t = type->value().toInt();
            // Checked before the type is used. The throw ends the whole loop, so outputs before
            // this one keep their new taps and later ones are not visited.
            if (t > 39)
                throw Tebik::TreeItemDataOutOfRange(t, QStringLiteral("inputtype"));
            if (t == offInputType)
                continue;
        }
        Tebik::TreeItem *algorithmId = output->child(QStringLiteral("crossover-fir"))->child(QStringLiteral("algorithm-id"));
        // Any id other than 0 is skipped, so taps already stored as generated or set by another
        // method are not overwritten.
        if (algorithmId->value().toInt() != notGenerated)
            continue;
        // Only a finished design is stored; an output no input feeds, or one still designing, keeps its state.
        const FullCurveId id{FullCurveId::Fir, FullCurveId::Output, j};
        // The curve's existence is tested first, so the other two questions are put only for a
        // curve the simulation has.
        if (!mSim->hasCurve(id) || !mSim->isCurveComplete(id) || !mSim->isFirDesigned(id))
            continue;
        // The taps go in before the id changes. If storing throws, the id is still 0 and the next
        // completion tries this output again.
        Tebik::storeFirTaps(mSim->firFilter(id), output->child(QStringLiteral("fir")));
        algorithmId->setValue(generated);
    }
}

void SignalFlowFeedbackManager::onAutoLcpmFirsInvalidated(const Tebik::TIAddr &addr)
{
    for (const Tebik::TIAddr &o : outputsFedByInput(*mPreset, addr)) {
        Tebik::TreeItem *algorithmId =
            mPreset->item(o.child(QStringLiteral("crossover-fir")).child(QStringLiteral("algorithm-id")));
        // Only an id of 4 is reset, so an output with another algorithm keeps its choice. The old
        // taps stay in place until a new design replaces them.
        if (algorithmId->value().toInt() == generated)
            algorithmId->setValue(notGenerated);
    }
}

} // namespace Tebil
