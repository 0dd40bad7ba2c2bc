#pragma once
// The C++ side of the page's bridge (web/page/loader.js): pause and sound
// unlock from the page, canvas sizing, first-frame and notice calls to it.
// Only in the browser build.

#include <functional>
#include <string>

namespace rf::web {

// Pixel insets of the screen's safe area (notches, rounded corners), in
// drawing-buffer pixels.
struct SafeArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Call once from main() before the frame loop starts: sizes the canvas to the
// screen's device pixels and follows later resizes and rotations.
void InitPage();
// Drawing-buffer size of the canvas in device pixels.
int CanvasWidth();
int CanvasHeight();
// CSS pixels to device pixels on this screen.
double PixelRatio();
// The part of the canvas that is safe from notches, in device pixels.
SafeArea SafeInsets();
// Re-reads the canvas size; true when it changed since the last call.
bool UpdateCanvasSize();

// True while the page is hidden (another tab, screen off, app switched away).
bool Paused();
// True once the player has tapped to play, which also unlocked sound.
bool Started();
// Called on the main thread whenever Paused() changes (true when pausing).
void SetPauseHandler(std::function<void(bool)> handler);

// The value of a parameter of the page's address (`?name=value`), or empty when absent.
std::string PageParameter(const char* name);

// Tells the page that the first frame is on screen: it hides its loading
// screen and records the time from page load.
void NotifyFirstFrame();
// Shows a short message to the player over the game for a few seconds.
void Notice(const char* text);

}  // namespace rf::web

extern "C" {
// Called by the page when it is hidden (1) or shown again (0).
void ragfight_set_paused(int paused);
// Called by the page inside the player's "Tap to play" gesture.
void ragfight_start();
}
