#pragma once
// The browser's touch events, several fingers at once, on the game's canvas.
// Emscripten's GLFW folds touches into one mouse and ignores the pixel ratio,
// so fingers come straight from the page's touch events instead.

#include <functional>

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

// A mouse on desktop browsers is reported as this finger.
constexpr int kMouseFinger = -1;

// Starts delivering the canvas's touches (and the mouse, as kMouseFinger) to
// `sink` on the main thread; a cancelled touch arrives as Up. Call once.
void InstallTouch(std::function<void(const TouchEvent&)> sink);

}  // namespace rf::web
