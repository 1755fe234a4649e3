#pragma once

namespace Tebil {

/*!
 * The filter chain of one DSP channel as a definition's "dsp" filter
 * describes it: crossover and EQ filters followed by gain, delay and phase.
 */
class ChannelFilterStack
{
public:
    ChannelFilterStack() = default;
};

} // namespace Tebil
