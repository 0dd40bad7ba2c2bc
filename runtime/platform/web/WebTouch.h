#pragma once
// The browser's touch events, several fingers at once, on the game's canvas.
// Emscripten's GLFW folds touches into one mouse and ignores the pixel ratio,
// so fingers come straight from the page's touch events instead. (That GLFW
// still reports its folded mouse as well: once TouchSeen(), or always when the
// mouse is followed here too, a window should ignore GLFW's mouse.)

#include <functional>
#include <vector>

namespace rf::web {

// What happened to a finger.
enum class TouchPhase { Down, Move, Up };

// One finger's change, at a position in drawing-buffer pixels from the
// canvas's top-left corner (element-relative CSS pixels times the pixel ratio).
struct TouchEvent {
  TouchPhase phase = TouchPhase::Down;
  int id = 0;  // the browser's identifier, stable while the finger is down
  float x = 0;
  float y = 0;
};

// A finger on the screen now.
struct TouchPoint {
  int id = 0;
  float x = 0;
  float y = 0;
};

// A mouse on desktop browsers is reported as this finger when asked for.
constexpr int kMouseFinger = -1;

// Starts following the canvas's touches, and the left mouse button as
// kMouseFinger when `withMouse`. Each change also goes to `sink` (may be
// empty) on the main thread; a cancelled touch arrives as Up. Call once.
void InstallTouch(std::function<void(const TouchEvent&)> sink, bool withMouse = false);

// The fingers on the screen now, in the order they came down.
const std::vector<TouchPoint>& Touches();

// True once any touch has arrived: the player is on a touch screen.
bool TouchSeen();

// True when InstallTouch follows the mouse as kMouseFinger: a window should then ignore the
// mouse it sees itself.
bool MouseFollowed();

}  // namespace rf::web
