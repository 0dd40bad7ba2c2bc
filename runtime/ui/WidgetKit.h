#pragma once
// Widgets built in code for the overlays (the pause menu, the settings panel, notices, the house
// ads): one look for all of them, so a row or a button added later matches the rest. Sizes are
// canvas units of a 1280 x 720 reference screen scaled by height.
#include <functional>
#include <string>

#include "runtime/core/Math.h"
#include "runtime/ui/Text.h"

namespace rf {

class Button;
class Object;
class PictureWidget;
class Text;

namespace kit {

inline const Color kInk{0.07f, 0.06f, 0.1f, 1};
inline const Color kGold{1.0f, 0.82f, 0.25f, 1};
inline const Color kWhite{1, 1, 1, 1};
// Button faces, top and bottom of their gradient.
inline const Color kBlueTop{0.45f, 0.62f, 1.0f, 1};
inline const Color kBlueBottom{0.28f, 0.2f, 0.82f, 1};
inline const Color kGreenTop{0.3f, 0.88f, 0.5f, 1};
inline const Color kGreenBottom{0.05f, 0.55f, 0.42f, 1};
inline const Color kGreyTop{0.62f, 0.62f, 0.7f, 1};
inline const Color kGreyBottom{0.34f, 0.34f, 0.42f, 1};
inline const Color kOrangeTop{1.0f, 0.62f, 0.2f, 1};
inline const Color kOrangeBottom{0.86f, 0.22f, 0.14f, 1};

// A screen canvas of its own above the scene's screens (below the ads).
Object* OverlayCanvas(const std::string& name, int order);
// A widget under `parent` with its rectangle.
Object* Widget(Object* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
               Vec2 size);
// A widget that fills its parent.
Object* Fill(Object* parent, const std::string& name);
// A plain picture; touchTarget makes it take the touches that land on it.
PictureWidget* Paint(Object* o, Color color, float cornerRadius = 0, bool touchTarget = false);
// A label in the game's bold face with an outline.
Text* Label(Object* o, const std::string& text, float size, Color color = kWhite, TextAlign align = TextAlign::MiddleCenter);
// A rounded button with a shine and a caption, coloured top to bottom; `onClick` runs on each tap.
Button* MakeButton(Object* parent, const std::string& name, const std::string& caption, Vec2 position, Vec2 size,
                   Color top, Color bottom, std::function<void()> onClick, float fontSize = 34);
// The caption of a button made by MakeButton.
Text* Caption(Object* button);

}  // namespace kit
}  // namespace rf
