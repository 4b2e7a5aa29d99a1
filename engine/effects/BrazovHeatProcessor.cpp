#include "BrazovHeatProcessor.h"

namespace halvorand
{

BrazovHeatProcessor::BrazovHeatProcessor() = default;

BrazovHeatProcessor::~BrazovHeatProcessor() = default;

void BrazovHeatProcessor::process (float**, float**, int, int, int)
{
    // Blocks run in place: leaving the output untouched passes the signal through.
}

} // namespace halvorand
