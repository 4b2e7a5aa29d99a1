#include "FilterProcessor.h"

namespace halvorand
{

FilterProcessor::FilterProcessor() = default;

FilterProcessor::~FilterProcessor() = default;

void FilterProcessor::process (float**, float**, int, int, int)
{
    // Blocks run in place: leaving the output untouched passes the signal through.
}

} // namespace halvorand
