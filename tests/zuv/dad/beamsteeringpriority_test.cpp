// The priority slider's policy by algorithm, silence wish and side-lobe suppression.

#include "zuv/dad/beamsteeringpriority.h"

#include <gtest/gtest.h>

namespace {

using Zuv::Dad::PriorityPolicy;

TEST(BeamsteeringPriorityTest, PolicyByAlgorithmContrastAndSuppression)
{
    // Codes 3, 12 and -1 give a frozen 0 even with contrast wanted. Code 0 is forced to 1 or 0 by
    // the contrast flag. For the others shown, contrast gives a free 4 and its absence a forced 0.
    // Suppression changes this only for 10 and 11, where it forces 4 with or without contrast; 9
    // ignores it.
    const struct
    {
        int algorithm;
        bool contrast;
        bool suppress;
        int value;
        PriorityPolicy::Mode mode;
    } cases[] = {
        {0, false, false, 0, PriorityPolicy::Forced},  {0, true, false, 1, PriorityPolicy::Forced},
        {3, true, false, 0, PriorityPolicy::Frozen},   {12, true, false, 0, PriorityPolicy::Frozen},
        {-1, false, false, 0, PriorityPolicy::Frozen}, {10, false, true, 4, PriorityPolicy::Forced},
        {11, true, true, 4, PriorityPolicy::Forced},   {10, true, false, 4, PriorityPolicy::Free},
        {11, false, false, 0, PriorityPolicy::Forced}, {9, true, true, 4, PriorityPolicy::Free},
        {9, false, true, 0, PriorityPolicy::Forced},   {1, true, false, 4, PriorityPolicy::Free},
        {2, false, false, 0, PriorityPolicy::Forced},  {4, true, false, 4, PriorityPolicy::Free},
        {7, false, false, 0, PriorityPolicy::Forced},
    };
    for (const auto &c : cases) {
        const PriorityPolicy policy = Zuv::Dad::priorityPolicyFor(c.algorithm, c.contrast, c.suppress);
        // Value and mode are checked apart, since the same 4 occurs both as Free and as Forced.
        EXPECT_EQ(policy.value, c.value) << c.algorithm << c.contrast << c.suppress;
        EXPECT_EQ(policy.mode, c.mode) << c.algorithm << c.contrast << c.suppress;
    }
}

} // namespace
