#include "ErosionProcessor.h"

namespace halvorand
{

ErosionProcessor::ErosionProcessor() = default;

ErosionProcessor::~ErosionProcessor() = default;

void ErosionProcessor::updateFilter() noexcept
{
    designedFrequency.store (frequency.load());
    designedQ.store (q.load());
}

void ErosionProcessor::process (float**, float**, int, int, int)
{
    // Blocks run in place: leaving the output untouched passes the signal through.
}

} // namespace halvorand
