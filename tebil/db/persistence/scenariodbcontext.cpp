/*
 * Counts nested transitions through scoped guards, and passes a flush request on to the scheduler
 * if there is one.
 */
#include "tebil/db/persistence/scenariodbcontext.h"

#include "tebil/db/persistence/changescheduler.h"

namespace Tebil {

ScenarioDbContext::TransitionGuard::TransitionGuard(ScenarioDbContext *context)
    : mContext(context)
{
    if (mContext)
        ++mContext->mTransitionDepth;
}

ScenarioDbContext::TransitionGuard::~TransitionGuard()
{
    if (!mContext)
        return;
    // Two nested guards take the depth through 1, 2, 1, 0, so the signal goes out once, when the
    // outer guard ends.
    if (--mContext->mTransitionDepth == 0)
        Q_EMIT mContext->transitionFinished();
}

ScenarioDbContext::ScenarioDbContext(QObject *parent)
    : QObject(parent)
{
}

ScenarioDbContext::~ScenarioDbContext() = default;

void ScenarioDbContext::flushChanges()
{
    if (ChangeScheduler *scheduler = changeScheduler())
        scheduler->commitPending();
}

} // namespace Tebil
