#include "VDQStereoizerProcessor.h"

VDQStereoizerProcessor::VDQStereoizerProcessor() = default;

VDQStereoizerProcessor::~VDQStereoizerProcessor() = default;

void VDQStereoizerProcessor::process (float**, float**, int, int, int)
{
    // Blocks run in place: leaving the output untouched passes the signal through.
}
