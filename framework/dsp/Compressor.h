#pragma once

/**
    The framework's modular feed-forward compressor, one header per class; owners include
    this one for the whole family.

        side chain -> gain (smoothed) -> optional filter -> monitor copy -> peak or RMS detection
                   -> stereo link (maximum) -> gain computer: level in dB over a smoothed threshold
                   -> curve -> optional gain smoothing -> envelope -> optional extra stage
                   -> linear gain (between -100 dB = 0 and +100 dB)

    CompressorParts.h         the exchangeable parts: curves, envelopes, the gain stage
    CompressorGainComputer.h  levels to gains, through the threshold, curve and envelope
    CompressorSidechain.h     the detector path around the gain computer
    CompressorBlock.h         Compressor: the block itself, with its gains, mix and listen mode
    BasicCompressor.h         the standard set: classic curve, attack/release envelope, VCA

    Thread contract: every part belongs to the thread that processes the compressor; settings
    are written before prepare or on that thread (an owner that takes settings from other
    threads hands them over itself). Only the gain-reduction meter may be read from anywhere.
    prepare() sizes every buffer; processing allocates nothing, takes no lock, and runs a block
    longer than the prepared maximum in pieces.
*/

#include "framework/dsp/BasicCompressor.h"
#include "framework/dsp/CompressorBlock.h"
#include "framework/dsp/CompressorGainComputer.h"
#include "framework/dsp/CompressorParts.h"
#include "framework/dsp/CompressorSidechain.h"
