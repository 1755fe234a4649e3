#include "zuv/dad/beamsteeringpriority.h"

namespace Zuv {
namespace Dad {

PriorityPolicy priorityPolicyFor(int algorithm, bool contrast, bool suppressSideLobes)
{
    // Codes as in the optimiser's algorithm table: 0 quick, 3 custom, 10 and 11 the 2D ones.
    if (algorithm == 0)
        return {contrast ? 1 : 0, PriorityPolicy::Forced};
    if (algorithm == 3 || algorithm > 11 || algorithm < 0)
        return {0, PriorityPolicy::Frozen};
    if ((algorithm == 10 || algorithm == 11) && suppressSideLobes)
        return {4, PriorityPolicy::Forced};
    if (contrast)
        return {4, PriorityPolicy::Free};
    return {0, PriorityPolicy::Forced};
}

} // namespace Dad
} // namespace Zuv
