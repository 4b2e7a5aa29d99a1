#pragma once

#include "DirectVst3Host.h"

// Where a user clicks in the built module's editor at the size at which it first opens
// (expanded, "Medium", 960 x 802), and in the menus its buttons open.
namespace brolk::test::editorPlaces
{

inline const Click sampleName = at (598, 332);
inline const Click infoButton = at (258, 18);
inline const Click resizeButton = at (288, 18);
inline const Click saveButton = at (442, 526);

// The info menu: "Open manual", a separator, the version; the save menu of a factory preset:
// "Save as new preset..." alone.
inline const Click openManualItem = inOpenedWindow (0.5f, 0.2f);
inline const Click onlyItem = inOpenedWindow (0.5f, 0.5f);

} // namespace brolk::test::editorPlaces
