#pragma once

#include "EditPageControls.h"
#include "PendingParameterValues.h"
#include "editor/look/RemakeLookAndFeel.h"
#include "editor/views/AHDSREnvelopeComponent_V2.h"
#include "framework/gui/VDQAudioProcessorEditorBase.h"
#include "framework/gui/VDQButtons.h"

#include <array>
#include <memory>
#include <vector>

namespace halvorand::gui
{

/**
    The ENVELOPES page of the edit panel: the voices' three envelopes (Volume, Pitch, Filter).
    Three buttons choose the envelope shown; for it the page shows the drawn envelope with its
    four handles, six knobs (Attack, Hold, Decay, Sustain, Release, Velocity) and the Amount
    fader. One row of labels serves all three envelopes.

    The knobs and faders are bound to their parameters. The handles write the envelope's
    Attack, Hold, Decay, Sustain and Release parameters themselves: one change gesture from
    the first step of a drag to its release, so that a host records one edit. The drawn
    envelopes follow every change of those fifteen parameters (the knobs, automation, presets),
    except the envelope whose handle is being dragged.

    Message thread only, except parameterChanged (any thread; see PendingParameterValues).
*/
class RemakeEnvelopesComponent : public VDQComponentBase,
                                 public juce::AudioProcessorValueTreeState::Listener
{
public:
    enum Envelope
    {
        volumeEnvelope,
        pitchEnvelope,
        filterEnvelope,
        numEnvelopes
    };

    /** The five stages that the drawn envelope shows, in the order of its values. */
    enum Stage
    {
        attackStage,
        holdStage,
        decayStage,
        sustainStage,
        releaseStage,
        numStages
    };

    /** The controls of a column, in the order of the page's knobs: the five stages, then
        Velocity, then the Amount fader. */
    static constexpr int numControls = 7;
    static constexpr int velocityControl = 5;
    static constexpr int amountControl = 6;

    RemakeEnvelopesComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory);
    ~RemakeEnvelopesComponent() override;

    /** The parameter of an envelope's control (stages, Velocity, Amount). */
    static const juce::String& getParameterID (Envelope envelope, int control);

    /** Shows one envelope's editor and controls and hides the others'. */
    void showEnvelope (Envelope envelope);
    void showVolumeEnvelope (bool shouldShow);
    void showPitchEnvelope (bool shouldShow);
    void showFilterEnvelope (bool shouldShow);

    /** Writes an envelope editor's five values to its parameters (the handles' drag): the first
        step of a drag opens a change gesture on the five, the release closes it. While
        dragging the knob of the stage that the handle moves shows its value bubble in place of
        its label; on release the bubble goes and the label returns. */
    void pushEnvelope (Envelope envelope, bool dragging, int handleIndex);

    /** Every editor from its five parameters. */
    void loadEnvelopeValues();

    /** A change of one of the fifteen stage parameters moves its envelope's handles (on the
        message thread, unless that envelope is being dragged). Any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** The label swap: each knob maps to its column's label, each Amount fader to "Amount". */
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    void resized() override;

    /** The controls and their labels, as the label swap pairs them. */
    const std::vector<KnobLabelPair>& getKnobLabels() const noexcept { return knobLabels; }

    /** The envelope's controls, in column order. */
    std::array<VDQSlider*, numControls> getControls (Envelope envelope);
    AHDSREnvelopeComponent_V2& getEditor (Envelope envelope);

    /** The milliseconds drawn for a handle's position: the position (a normalised parameter
        value) times 2000. */
    static float timeForPosition (float position) noexcept { return position * 2000.0f; }

    juce::AudioProcessorValueTreeState& parameters;
    VDQAudioProcessorEditorBase::ControlFactory& controlFactory;
    juce::Font font;
    VDQSlider volumeAttackKnob, volumeHoldKnob, volumeDecayKnob, volumeSustainKnob, volumeReleaseKnob, volumeVelocityKnob, volumeAmountFader;
    VDQSlider pitchAttackKnob, pitchHoldKnob, pitchDecayKnob, pitchSustainKnob, pitchReleaseKnob, pitchVelocityKnob, pitchAmountFader;
    VDQSlider filterAttackKnob, filterHoldKnob, filterDecayKnob, filterSustainKnob, filterReleaseKnob, filterVelocityKnob, filterAmountFader;
    VDQLabel attackLabel, holdLabel, decayLabel, sustainLabel, releaseLabel, velocityLabel, amountLabel;
    juce::TextButton volumeButton, pitchButton, filterButton;
    RemakeLookAndFeel knobLookAndFeel, buttonLookAndFeel, volumeFaderLookAndFeel, pitchFilterFaderLookAndFeel;
    std::array<std::unique_ptr<VDQSlider::SliderAttachment>, numEnvelopes * numControls> attachments;
    AHDSREnvelopeComponent_V2 volumeEditor, pitchEditor, filterEditor;

private:
    void setUpKnobs();
    void setUpLabels();
    void setUpEnvelopeEditors();
    void attachKnobs();
    void loadEnvelopeValues (Envelope envelope);
    void applyParameterValue (int slot, float value);
    std::array<VDQLabel*, numControls> getLabels();
    juce::AudioProcessorParameter* getParameter (Envelope envelope, int stage);

    std::vector<KnobLabelPair> knobLabels;
    std::array<bool, numEnvelopes> gestureOpen {};
    PendingParameterValues pendingValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeEnvelopesComponent)
};

} // namespace halvorand::gui
