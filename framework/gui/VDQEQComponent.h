#pragma once

#include "OnScreenWatcher.h"
#include "VDQQComponent.h"
#include "framework/dsp/FilterParameters.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    An interactive frequency-response display for an equaliser or a filter.

    It holds a list of bands; each band's magnitude response is computed from the JUCE IIR
    coefficient objects its owner hands in (at 96 kHz, on a logarithmic frequency table), so
    the curve shows exactly the filter that those coefficients make. It draws a grid, labels,
    the bands' curves and fills, the total curve and a draggable node per band, and reports
    every edit through the std::function callbacks below. It never writes a parameter: the
    owner binds the callbacks to its parameters and feeds the new state back with setBand().

    The 33 ms timer acts only while the display is showing: it lets the hovered band's fill
    fade in, finds the band under the mouse, places the Q knobs and recomputes the total. It
    runs only while the display lies in a window (VDQ::OnScreenWatcher): a display in a hidden
    page does no work and does not wake the message thread.

    Subclasses change the look by overriding drawBandNode(), drawHoverRing() and
    drawResponseCurve() and the public display settings.

    Message thread only. Coefficient objects are reference-counted and shared with whoever
    made them; the display only reads them when setBand() is called.
*/
class VDQEQComponent : public juce::Component,
                       public juce::Timer
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    /** The rate at which band magnitudes are computed, whatever the engine's rate. */
    static constexpr double responseSampleRate = 96000.0;

    /** Band types: what a node's type class and the creation glyphs mean. */
    enum BandType : int
    {
        lowCut = 0,
        lowShelf = 1,
        bell = 2,
        highShelf = 3,
        highCut = 4
    };

    /** One band of the display. */
    struct Band
    {
        Band (int bandIndex, const std::vector<double>& bandFrequencies);

        bool active = true;
        float gain = 1.0f;
        float gainDb = 0.0f;
        float magnitudeScale = 1.0f;
        bool enabled = true;
        bool showFill = false;
        bool isCut = false;
        bool drawnSeparately = false;
        float Q = 0.707f;
        int slope = 0;
        Coefficients::Ptr coefficientsA, coefficientsB;
        std::vector<double> frequencies;
        std::vector<double> magnitudesA, magnitudesB, magnitudesA2;
        juce::Path curvePath, curvePath2, fillPath;
        juce::Colour colour { 0.59f, 0.72f, 0.86f, 1.0f };
        int index = 0;
        float frequency = 60.0f, frequency2 = 60.0f;
        int type = bell;
        int extraA = 0, extraB = 0;
    };

    /**
        An optional editor of one band that follows the selection: the display gives it the
        selected band's index and values, centres it on the node and shows it. Owners derive
        from it; the display never deletes it.
    */
    class BandPanel : public juce::Component
    {
    public:
        ~BandPanel() override = default;

        // clang-format off
        virtual void setBandEnabled (bool)            {}
        virtual void setBandDrawnSeparately (bool)    {}
        virtual void setBandType (int)                {}
        virtual void setBandQ (float)                 {}
        virtual void setBandExtraA (int)              {}
        virtual void setBandExtraB (int)              {}
        virtual void setBandFrequency (float)         {}
        virtual void setBandGain (float)              {}
        virtual void setBandSlope (int)               {}
        // clang-format on

        int bandIndex = -1;
    };

    /** The frequency table spans minFrequency to maxFrequency at pointsPerOctave; the plot
        spans -dbRange (bottom) to +dbRange (top). One band exists: index 0, a 60 Hz bell. */
    VDQEQComponent (juce::NormalisableRange<float> qRange, float dbRangeToShow, float pointsPerOctave,
                    float minFrequency, float maxFrequency);
    ~VDQEQComponent() override;

    //==============================================================================
    /** Draws the ring around a selected node. */
    virtual void drawHoverRing (juce::Graphics&, float x, float y);

    /** Draws a band's node at its position. */
    virtual void drawBandNode (juce::Graphics&, float x, float y, int bandIndex);

    /** Draws the total curve (and its fill while no band is selected). */
    virtual void drawResponseCurve (juce::Graphics&);

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

    /** Does the timer's work (tick()) only while the display is showing. */
    void timerCallback() override;

    /** One tick of the timer at a mouse position (in the display's coordinates): the hover
        fade rises, the hovered band is found again unless a button is held, a selected band
        that is no longer active is let go, the Q knobs and the band panel follow the
        selection and the total response is recomputed. It repaints the display only when
        something it shows has changed (the hover, the selection, a band set since). */
    void tick (juce::Point<float> mousePosition, bool mouseButtonDown);

    /** Something has changed that the display has not painted yet (a band was set, or a tick
        changed the hover or the selection). */
    bool hasUnshownChange() const noexcept { return unshownChange; }

    //==============================================================================
    /** Takes a band's state (the first band's): the settings record, its colour and its one
        or two filter sections, and computes its magnitudes. The record's fields mean, in the
        display: frequency, gain, q, order = slope, enabled, active, type (0 low cut, 1 low
        shelf, 2 bell, 3 high shelf, 4 high cut, other values drawn as non-cut bands),
        channelMode = extraA (the mode marks), dynamic = drawnSeparately, transientMode =
        extraB. The total is recomputed by the timer or updateResponse(). */
    void setBand (const juce::FilterParameters& settings, juce::Colour colour, Coefficients::Ptr sectionA,
                  Coefficients::Ptr sectionB = nullptr);

    /** The same for any band of the list; an index outside the list does nothing. */
    void setBand (int bandIndex, const juce::FilterParameters& settings, juce::Colour colour, Coefficients::Ptr sectionA,
                  Coefficients::Ptr sectionB = nullptr);

    /** Appends an inactive band (one the user can create) and returns its index. */
    int addBand();

    /** Multiplies the active, enabled bands into the total and rebuilds every path. */
    void updateResponse();

    //==============================================================================
    /** Maps between frequency and the plot's x, and between linear gain and the plot's y
        (gains at or below -100 dB are 0; yToGain keeps y inside the plot). */
    float frequencyToX (float frequency) const;
    float xToFrequency (float x) const;
    float gainToY (float gain) const;
    float yToGain (float y) const;

    /** In qMode a node's height shows its Q: the middle of the plot is the range's start,
        the top its end. yToQ keeps y between the top and the middle. */
    float qToY (float q) const;
    float yToQ (float y) const;

    /** Where a band's node is drawn. */
    juce::Point<float> getNodePosition (int bandIndex) const;

    /** The type a band created at that frequency gets: <= 20 Hz low cut, <= 50 Hz low shelf,
        <= 10 kHz bell, <= 20 kHz high shelf, above it high cut. */
    static int bandTypeForFrequency (float frequency);

    //==============================================================================
    /** The band nearest to the position (within pickRadius in x and in y) becomes the
        hovered band; outside the outer area none. Returns it (-1: none). */
    int findHoveredBand (juce::Point<float> position);

    /** The last active band whose node is within 10 pixels becomes the selected band (-1:
        none); the group is kept only when the band belongs to it. Returns it. */
    int selectBandAt (juce::Point<float> position);

    /** Makes the first free band (inactive, not reserved) a new band at the position and
        reports it through the callbacks. Returns its index, or -1 when no band is free. */
    int createBandAt (juce::Point<float> position, bool drawnSeparately);

    /** Places, fills and shows or hides the two Q knobs for the selection target. */
    void placeQKnobs();

    /** Lets the display place and fill a band panel (null: none). The panel becomes a hidden
        child of the display. */
    void attachBandPanel (BandPanel* panel);

    //==============================================================================
    // clang-format off
    int getNumBands() const noexcept                                { return (int) bands.size(); }
    Band& getBand (int bandIndex)                                   { return bands[(size_t) bandIndex]; }
    const Band& getBand (int bandIndex) const                       { return bands[(size_t) bandIndex]; }
    const std::vector<double>& getFrequencyTable() const noexcept  { return frequencyTable; }
    const std::vector<double>& getTotalMagnitudes() const noexcept { return totalMagnitudes; }
    const juce::Path& getTotalCurvePath() const noexcept            { return totalCurvePath; }
    const juce::Path& getTotalFillPath() const noexcept             { return totalFillPath; }
    juce::Rectangle<int> getOuterArea() const noexcept              { return outerArea; }
    juce::Rectangle<int> getPlotArea() const noexcept               { return plotArea; }
    int getSelectedBand() const noexcept                            { return selectedBand; }
    int getHoveredBand() const noexcept                             { return hoveredBand; }
    const std::vector<int>& getGroup() const noexcept               { return group; }
    bool isMouseInside() const noexcept                             { return mouseInside; }
    bool isDragging() const noexcept                                { return dragging; }
    bool isModifierDragActive() const noexcept                      { return modifierDragActive; }
    bool isOverCreatableSpot() const noexcept                       { return overCreatableSpot; }
    bool hasHoverPoint() const noexcept                             { return hoverPointSet; }
    float getHoverFade() const noexcept                             { return hoverFade; }
    VDQ::QComponent& getQKnob (int which) noexcept                  { return which == 0 ? qKnobLow : qKnobHigh; }
    const VDQ::QComponent& getQKnob (int which) const noexcept      { return which == 0 ? qKnobLow : qKnobHigh; }
    const juce::NormalisableRange<float>& getQRange() const noexcept { return qRange; }
    // clang-format on

    /** The band the Q knobs and onBandSelected follow: the hovered band when
        qKnobsFollowHover is on, else the selected one. */
    int getSelectionTarget() const noexcept;

    /** The total curve as drawResponseCurve() draws it (with rounded corners when
        roundedCurves is on). */
    juce::Path getDrawnTotalCurve() const;

    /** The selected band's frequency text: one decimal place and " Hz", then, with note
        names, the nearest note's name in brackets (when it has one). */
    static juce::String frequencyText (float frequency, bool withNoteName);

    //==============================================================================
    // Display settings: the owner may change them after construction.
    float dbRange;
    float margin = 0.0078f;
    int pickRadius = 100;
    float nodeScale = 1.0f;
    float totalMultiplier = 1.0f;
    float defaultBellQ = 0.707f;
    float rangeLineAlpha = 0.4f;
    float separateCurveOpacity = 1.0f;
    int dbLabelsAtRight = 0;
    bool backgroundGradient = true;
    bool gridBlock = true;
    bool frequencyGridLines = true, frequencyLabels = true, dbGridLines = true, dbLabels = true;
    bool lastDbLabel = true;
    bool centreLine = true;
    bool unitsInLabels = false;
    bool showTotalCurve = true;
    bool showTotalFill = true;
    bool showBands = true;
    bool nodesOnlyWhileInside = true;
    bool showNodes = true;
    bool nodeNumbers = true;
    bool alternateNodeColour = false;
    bool allBandCurves = false;
    bool roundedCurves = true;
    bool gainInTotal = false;
    bool gradientFill = false;
    bool showFrequencyValue = false, frequencyValueAlways = false, noteNames = false;
    bool showDbValue = false, dbValueAlways = false;
    bool showRangeLines = false;
    bool hoverFadeEnabled = true;
    bool modeMarks = false;
    bool dragMarker = true;
    bool allowCreate = false;
    bool bellOnly = false;
    bool createDrawnSeparatelyWithAlt = false;
    bool doubleClickToggles = false;
    bool rangeSelect = false;
    bool qKnobsFollowHover = false;
    bool qKnobs = true;
    bool qMode = false;
    bool wheelChangesSlope = false;
    bool debugOutline = false;

    /** Modifier keys that change what a press or drag does: JUCE's flags (shift 1, ctrl 2,
        alt 4, or their sum) compared with the event's keys without the mouse buttons. 0 is
        never matched. */
    int dragModifier = 0;
    int toggleModifier = 0;
    int clickModifier = 0;
    int frequencyLockModifier = 0;
    int verticalLockModifier = 0;
    int qDragModifier = 0;
    bool qDragModifierEnabled = false;

    /** The grid: vertical lines at gridFrequencies (those also in labelledFrequencies get a
        label) and horizontal lines with labels at dbGridValues. Empty unless the owner fills
        them. */
    std::vector<double> gridFrequencies, labelledFrequencies;
    std::vector<float> dbGridValues;

    /** Bands that user creation never takes. */
    std::vector<int> reservedBands;

    juce::Colour curveColour { 0.18f, 0.59f, 1.0f, 1.0f };
    juce::Colour totalFillColour { 0x33ffff00 };
    juce::Colour labelColour { 0xffffffff };
    juce::Colour dragMarkerColour { 0x96f9c80e };
    juce::Colour gradientTop { 0x821c324a };
    juce::Colour gradientBottom { 0x4617293c };
    juce::Colour hoverRingColour { 0xccffffff };
    juce::Colour alternateColour { 0xffffffff };

    //==============================================================================
    // Edits, reported for the owner to apply (an empty callback is skipped).
    std::function<void (int band, bool active)> onBandActiveChanged;
    std::function<void (int band, float hertz)> onBandFrequencyChanged;
    std::function<void (int band, float linearGain)> onBandGainChanged;
    std::function<void (int band, int type)> onBandTypeChanged;
    std::function<void (int band, int extraA)> onBandExtraAChanged;
    std::function<void (int band, int extraB)> onBandExtraBChanged;
    std::function<void (int band, float value, bool relative)> onBandQChanged;
    std::function<void (int band, int slope)> onBandSlopeChanged;
    std::function<void (int band, bool drawnSeparately)> onBandDrawnSeparatelyChanged;
    std::function<void (int band, bool enabled)> onBandEnabledChanged;
    std::function<void (int band)> onBandModifierClick;
    std::function<void (int band, float linearGain)> onBandModifierDrag;
    std::function<void()> onEditStep;
    std::function<void (float x)> onHoverFrequencyPosition;
    std::function<void (int band)> onBandSelected;
    std::function<void (int band)> onBandDoubleClicked;

    /** The timer's period. */
    static constexpr int timerIntervalMs = 33;

    /** The wheel's smallest Q step, whatever the wheel's delta. */
    static constexpr float minimumWheelStep = 0.005f;

    /** The Q step of a drag with the Q modifier held, per step up or down. */
    static constexpr float qDragStep = 0.02f;

protected:
    /** The grid's vertical lines and frequency labels. */
    void drawGridAndFrequencyLabels (juce::Graphics&);

    /** The grid's horizontal lines and dB labels. */
    void drawDbGridAndLabels (juce::Graphics&);

    /** Fills, separately drawn curves, nodes and their rings and marks, and the creation
        marker. */
    void drawBands (juce::Graphics&);

    /** The glyph of a band type in a 20 x 20 box (lines, to be stroked). */
    static juce::Path createTypeGlyph (int type);

private:
    void computeBandMagnitudes (Band&);
    void rebuildPaths();
    juce::Path makeCurvePath (const std::vector<double>& magnitudes) const;
    juce::Path makeFillPath (const std::vector<double>& magnitudes, float left, float right, float base) const;
    void drawModeMarks (juce::Graphics&, const Band&, juce::Point<float> node);
    void drawFrequencyText (juce::Graphics&);
    void drawGainText (juce::Graphics&);
    void drawRangeLines (juce::Graphics&);
    bool isFrequencyTextShown() const;
    bool isGainTextShown() const;
    bool matches (int modifierSetting, const juce::ModifierKeys& mods) const;
    void applyModifierDrag (juce::ModifierKeys mods, float mouseY);
    void moveGroup (juce::Point<float> motion, const juce::ModifierKeys& mods);
    void refreshBandPanel();
    void qKnobChanged (VDQ::QComponent& knob);
    void updateOverCreatableSpot (juce::Point<float> position);
    bool isInGroup (int bandIndex) const;
    bool isValidBand (int bandIndex) const noexcept;
    void setHoveredBand (int bandIndex);

    float minimumFrequency, maximumFrequency, pointsPerOctave;
    std::vector<double> frequencyTable;
    std::vector<double> totalMagnitudes;
    std::vector<Band> bands;

    juce::Rectangle<int> outerArea, plotArea;
    int selectedBand = -1;
    int hoveredBand = -1;
    std::vector<int> group;
    bool mouseInside = false;
    bool dragging = false;
    bool modifierDragActive = false;
    bool createdThisDrag = false;
    bool rangeSelecting = false;
    bool overCreatableSpot = false;
    juce::Point<float> hoverPoint;
    bool hoverPointSet = false;
    juce::Point<float> rangeStart;
    juce::Rectangle<float> rangeSelection;
    juce::Point<float> lastDragPosition;
    float hoverFade = 0.0f;
    bool unshownChange = true;
    float wheelAccumulator = 0.0f;
    juce::Range<float> allowedRange { 20.0f, 20.0f };
    juce::Path totalCurvePath, totalFillPath;
    BandPanel* bandPanel = nullptr;
    juce::NormalisableRange<float> qRange;
    VDQ::QComponent qKnobLow, qKnobHigh;
    VDQ::OnScreenWatcher onScreen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQEQComponent)
};
