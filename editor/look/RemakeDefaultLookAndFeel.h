#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The product's look for everything that is not a knob: scroll bars, popup menus and
    combo-box lists, alert windows, tooltips, text editors and plain text buttons, all in the
    product font on dark translucent panels.

    Each editor owns one and installs it as the desktop's default look-and-feel, so that menus,
    alerts and tooltips of the whole plug-in take it. When the one installed is destroyed while
    another editor is open, the desktop passes to the look of the editor installed most
    recently before it, never to a destroyed one; when the last goes, JUCE's own default
    returns.

    Message thread only.
*/
class RemakeDefaultLookAndFeel : public juce::LookAndFeel_V4
{
public:
    RemakeDefaultLookAndFeel();
    ~RemakeDefaultLookAndFeel() override;

    /** Makes this the desktop's default look-and-feel (every desktop component is told). */
    void installAsDesktopDefault();

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    /** Draws the menu's panel as its window shows it (getMenuWindowKind). */
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    /** How JUCE shows a menu's window: translucent where the desktop composites windows, or
        opaque and filled white before the look draws where it cannot (X11 without a compositing
        window manager) or the menu's colour is opaque. */
    enum class MenuWindowKind
    {
        translucent,
        opaque
    };

    MenuWindowKind getMenuWindowKind() const;

    /** A translucent window shows the panel 4 pixels inside its edges, over whatever lies
        behind it; an opaque one is covered to its edges in the colour that the translucent panel
        shows over the editor's background, with the outline along them. */
    void drawPopupMenuBackground (juce::Graphics&, int width, int height, MenuWindowKind);

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override { return 10; }

    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    /** The panel fills the window to its edges with the outline along them (no corner is
        left unpainted); an alert's icon stands left of the text, level with the title. */
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override { return 30; }
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    //==============================================================================
    static constexpr float popupMenuFontHeight = 21.96f;

    /** What a menu opens over: the editor's panels, whose middle background this is. */
    static constexpr juce::uint32 menuBackdropArgb = 0xff2b2d34;

    /** An alert's icon: its side, the top of it, and the column left of the text that holds
        it (JUCE's alert window keeps 80 pixels free there). */
    static constexpr int iconSize = 48;
    static constexpr int iconTop = 26;
    static constexpr int iconColumnWidth = 80;

private:
    juce::Font font;
    juce::Font boldFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeDefaultLookAndFeel)
};
