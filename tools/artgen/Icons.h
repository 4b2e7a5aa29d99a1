#pragma once

#include "Fonts.h"

#include <juce_graphics/juce_graphics.h>

/** The two bitmap buttons of the face's top-left corner, 26 x 26 on a transparent ground. */
namespace artgen::icons
{

/** The resize button: two corner arrows on a diagonal. */
juce::Image drawExpandIcon (float scale);

/** The manual button: a question mark. */
juce::Image drawQuestionIcon (const Fonts& fonts, float scale);

} // namespace artgen::icons
