#include "RemakeDefaultLookAndFeel.h"

#include "ProductResources.h"

#include <algorithm>
#include <vector>

namespace
{
/** The looks installed on the desktop by editors still open, oldest first. */
std::vector<RemakeDefaultLookAndFeel*>& installedLooks()
{
    static std::vector<RemakeDefaultLookAndFeel*> looks;
    return looks;
}

juce::Font boldFontOrFallback (const juce::Typeface::Ptr& typeface)
{
    return typeface != nullptr ? juce::Font (typeface) : juce::Font (14.0f, juce::Font::bold);
}
} // namespace

RemakeDefaultLookAndFeel::RemakeDefaultLookAndFeel()
    : font (halvorand::gui::ProductResources::createTextFont (14.0f)),
      boldFont (boldFontOrFallback (halvorand::gui::ProductResources::createBoldTypeface()))
{
    const auto lightGrey = juce::Colour (0xffd3d3d3).darker (0.4f);

    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xcc000000));
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff6a6d78));
    setColour (juce::AlertWindow::textColourId, juce::Colour (0xffaaaaaa));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::outlineColourId, lightGrey);
    setColour (juce::TextEditor::highlightColourId, lightGrey);
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xcc000000));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xcc000000).brighter (0.4f));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffaaaaaa));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffaaaaaa));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::buttonColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffffffff));
    setColour (juce::Label::textColourId, juce::Colour (0xff747d81));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xa6000000));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x406a6d78));
    // Items are read on a near-black menu: the palette's grey 0xff777b80 lifted 40 % of the way
    // to its light text (the darker 0xff535660 could hardly be read there). The highlighted and
    // the ticked item stay the brighter light text.
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xff9ea1a5));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffdbdcde));
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0x00ffffff));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff2b2d34));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0x00ffffff));
}

RemakeDefaultLookAndFeel::~RemakeDefaultLookAndFeel()
{
    auto& looks = installedLooks();
    looks.erase (std::remove (looks.begin(), looks.end(), this), looks.end());

    // The desktop holds its default only weakly: left to itself it would fall back to JUCE's
    // look while another editor is still open. Hand it to the look of the newest editor left.
    auto& desktop = juce::Desktop::getInstance();

    if (&desktop.getDefaultLookAndFeel() == this)
        desktop.setDefaultLookAndFeel (looks.empty() ? nullptr : looks.back());
}

void RemakeDefaultLookAndFeel::installAsDesktopDefault()
{
    auto& looks = installedLooks();
    looks.erase (std::remove (looks.begin(), looks.end(), this), looks.end());
    looks.push_back (this);

    juce::Desktop::getInstance().setDefaultLookAndFeel (this);
}

//==============================================================================
void RemakeDefaultLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                              bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    const auto thumb = (float) juce::jmax (0, thumbSize);

    g.setColour (bar.findColour (juce::ScrollBar::trackColourId));

    if (isScrollbarVertical)
        g.fillRoundedRectangle ((float) x + 5.0f, (float) y, (float) width - 10.0f, (float) height, 2.0f);
    else
        g.fillRoundedRectangle ((float) x, (float) y + 5.0f, (float) width, (float) height - 10.0f, 2.0f);

    g.setColour (bar.findColour (juce::ScrollBar::thumbColourId));

    if (isScrollbarVertical)
        g.fillRoundedRectangle ((float) x + 3.0f, (float) thumbStartPosition, (float) width - 6.0f, thumb, 4.0f);
    else
        g.fillRoundedRectangle ((float) thumbStartPosition, (float) y + 3.0f, thumb, (float) height - 6.0f, 4.0f);
}

void RemakeDefaultLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    drawPopupMenuBackground (g, width, height, getMenuWindowKind());
}

RemakeDefaultLookAndFeel::MenuWindowKind RemakeDefaultLookAndFeel::getMenuWindowKind() const
{
    // JUCE's own rule for a menu's window (PopupMenu's MenuWindow).
    return findColour (juce::PopupMenu::backgroundColourId).isOpaque() || ! juce::Desktop::canUseSemiTransparentWindows()
               ? MenuWindowKind::opaque
               : MenuWindowKind::translucent;
}

void RemakeDefaultLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height, MenuWindowKind kind)
{
    const auto background = findColour (juce::PopupMenu::backgroundColourId);
    const auto outline = juce::Colour (0xff6a6d78);

    if (kind == MenuWindowKind::opaque)
    {
        // The window is white where nothing is drawn, and nothing lies behind it to darken: it
        // takes the colour that the translucent panel has over the editor's panels.
        const auto bounds = juce::Rectangle<float> ((float) juce::jmax (0, width), (float) juce::jmax (0, height));
        g.setColour (juce::Colour (menuBackdropArgb).overlaidWith (background));
        g.fillRect (bounds);
        g.setColour (outline);
        g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);
        return;
    }

    const juce::Rectangle<float> area { 4.0f, 4.0f, (float) juce::jmax (0, width - 8), (float) juce::jmax (0, height - 8) };

    g.setColour (background);
    g.fillRect (area);
    g.setColour (outline);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
}

void RemakeDefaultLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                  bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                  const juce::String& text, const juce::String& shortcutKeyText,
                                                  const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto baseColour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (isSeparator)
    {
        const auto line = area.reduced (5, 0);
        g.setColour (baseColour.withAlpha ((juce::uint8) 0x4c));
        g.fillRect (line.getX(), line.getY() + juce::roundToInt ((float) area.getHeight() * 0.5f - 0.5f), line.getWidth(), 1);
        return;
    }

    auto r = area.reduced (3);
    juce::Colour colour;

    // A ticked item shows itself by its colour alone: no tick mark.
    if (isTicked)
    {
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (area.getX() + 6, area.getY() + 2, area.getWidth() - 12, area.getHeight() - 4);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else
    {
        colour = baseColour.withMultipliedAlpha (isActive ? 1.0f : 0.5f);
    }

    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto itemFont = getPopupMenuFont();
    itemFont.setHeight (juce::jmin (itemFont.getHeight(), (float) r.getHeight() / 1.3f));

    g.setColour (colour);
    g.setFont (itemFont);

    if (icon != nullptr)
    {
        const auto iconSide = (int) itemFont.getHeight();
        const auto iconArea = r.removeFromLeft (iconSide).withSizeKeepingCentre (iconSide, iconSide).toFloat();
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (iconSide / 2);
    }

    if (hasSubMenu)
    {
        const auto arrowHeight = 0.6f * itemFont.getAscent();
        const auto right = (float) r.getRight();
        const auto centreY = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (right - arrowHeight * 0.5f, centreY - arrowHeight * 0.5f);
        arrow.lineTo (right, centreY);
        arrow.lineTo (right - arrowHeight * 0.5f, centreY + arrowHeight * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = itemFont.withHeight (itemFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font RemakeDefaultLookAndFeel::getPopupMenuFont()
{
    return font.withHeight (popupMenuFontHeight);
}

juce::PopupMenu::Options RemakeDefaultLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withInitiallySelectedItem (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (0);
}

void RemakeDefaultLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                             juce::TextLayout& textLayout)
{
    juce::ignoreUnused (textArea);
    const auto bounds = alert.getLocalBounds().toFloat();

    // The panel covers the whole window, so that nothing is left unpainted around it: an
    // opaque window (JUCE's message boxes) or a desktop without a compositor shows unpainted
    // pixels black. The translucent body lies on black where the window is opaque.
    if (alert.isOpaque())
        g.fillAll (juce::Colours::black);

    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (1.0f), 4.0f, 2.0f);

    const auto b = alert.getLocalBounds().reduced (1);
    const auto type = alert.getAlertType();
    auto textLeft = b.getX();

    if (type != juce::MessageBoxIconType::NoIcon)
    {
        // The icon stands in the column that the window keeps free for it left of the text,
        // level with the title, so that it never runs into the text.
        const auto iconArea = juce::Rectangle<float> ((float) iconSize, (float) iconSize)
                                  .withCentre ({ (float) b.getX() + (float) iconColumnWidth * 0.5f, (float) iconTop + (float) iconSize * 0.5f });

        juce::Path icon;
        juce::Colour iconColour;
        juce::String character;

        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            juce::Path triangle;
            triangle.addTriangle (iconArea.getCentreX(), iconArea.getY(), iconArea.getRight(), iconArea.getBottom(), iconArea.getX(),
                                  iconArea.getBottom());
            icon = triangle.createPathWithRoundedCorners (5.0f);
            iconColour = juce::Colour (0x66ff2a00);
            character = "!";
        }
        else
        {
            icon.addEllipse (iconArea);
            iconColour = juce::Colour (0xff00b0b9).withAlpha (0.4f);
            character = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        }

        // The character is cut out of the shape: with the even-odd rule its outline is a hole.
        // A triangle's character sits in its wider lower part.
        const auto characterArea = type == juce::MessageBoxIconType::WarningIcon ? iconArea.withTrimmedTop (iconArea.getHeight() * 0.25f) : iconArea;
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (boldFont.withHeight (characterArea.getHeight() * 0.7f), character, characterArea.getX(), characterArea.getY(),
                              characterArea.getWidth(), characterArea.getHeight(), juce::Justification::centred, 1);
        glyphs.createPath (icon);
        icon.setUsingNonZeroWinding (false);

        g.setColour (iconColour);
        g.fillPath (icon);
        textLeft += iconColumnWidth;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<int> (textLeft, 30, b.getWidth(), b.getHeight() - getAlertWindowButtonHeight() - 20).toFloat());
}

juce::Font RemakeDefaultLookAndFeel::getAlertWindowTitleFont()
{
    // The bold cut of the product font: asking the regular typeface for bold would fall back
    // to a system font.
    return boldFont.withHeight (18.0f);
}

juce::Font RemakeDefaultLookAndFeel::getAlertWindowMessageFont()
{
    return font.withHeight (16.0f);
}

juce::Font RemakeDefaultLookAndFeel::getAlertWindowFont()
{
    return font.withHeight (14.0f);
}
