#pragma once

namespace Zuv {
namespace Dad {

//! How the beam-steering dialog's priority slider follows the algorithm and the targets.
struct PriorityPolicy
{
    enum Mode {
        Forced, //!< set to the value, disabled
        Free, //!< set to the value only when it was not free before, enabled
        Frozen, //!< disabled, value kept
    };
    int value = 0;
    Mode mode = Forced;
};

/*!
 * The policy of an algorithm code: contrast is whether anything asks for
 * silence (Silence areas or muted virtual areas); side-lobe suppression pins
 * the 2D algorithms to full contrast.
 */
PriorityPolicy priorityPolicyFor(int algorithm, bool contrast, bool suppressSideLobes);

} // namespace Dad
} // namespace Zuv
