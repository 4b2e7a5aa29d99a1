#pragma once

namespace juce
{

/** The settings of a stereo filter (VDQ::StereoFilterProcessor_V3), handed over whole: what
    its owner fills in and what a response view draws from. */
struct FilterParameters
{
    int index = -1;          // the owner's identifier; the filter never reads it
    float frequency = 20.0f; // cutoff or centre, Hz
    float gain = 1.0f;       // linear; in dynamic mode its dB value is the range
    float q = 0.707f;
    int order = 0; // slope index 0..3
    bool enabled = true;
    bool active = true;
    int type = 2;        // 0 high-pass, 1 low shelf, 2 bell, 3 high shelf, 4 low-pass, 5 tilt, 6 band-pass
    int channelMode = 0; // 0 both, 1 left, 2 right, 3 mid, 4 side
    bool dynamic = false;
    float threshold = 0.0f; // dB
    float attack = 1.0f;    // ms
    float release = 1.0f;   // ms
    bool externalSidechain = false;
    bool sidechainShelfMode = false;
    int transientMode = 0; // 0 off, 1 filter the transient part, 2 the sustained part
};

} // namespace juce
