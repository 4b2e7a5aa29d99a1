#include "DigitalProcessor.h"

namespace halvorand::dsp
{

DigitalProcessor::DigitalProcessor() = default;

DigitalProcessor::~DigitalProcessor() = default;

void DigitalProcessor::process (float**, float**, int, int, int)
{
    // Blocks run in place: leaving the output untouched passes the signal through.
}

} // namespace halvorand::dsp
