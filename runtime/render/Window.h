#pragma once
// The game window and its OpenGL context, or, headless, a stand-in with a size and no window.
#include <memory>
#include <string>
#include <string_view>

#include "runtime/render/InputEvents.h"

namespace rf {

// How to open the window.
struct WindowOptions {
  std::string title = "ragfight";
  int width = 1280;  // window pixels
  int height = 720;
  bool headless = false;  // no window, no context: the null renderer draws
  bool fullscreen = false;
  bool vsync = true;
  bool visible = true;  // false keeps the window hidden (offscreen captures)
  bool resizable = true;
  int samples = 4;  // multisample anti-aliasing; 0 turns it off
};

// One window with an OpenGL 3.3 core context; all calls on the main thread.
class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window (or the headless stand-in); false, with Error() and a log line, when no
  // window or context can be made. Opening again first closes.
  bool Open(const WindowOptions& options);
  // Destroys the window and its context; safe to call when closed.
  void Close();

  // True between a successful Open and Close.
  bool IsOpen() const;
  // True when the window has a live GL context (not headless).
  bool HasContext() const;
  bool IsHeadless() const;
  // Why the last Open failed; empty after success.
  const std::string& Error() const;

  // Makes this window's context current on the calling thread.
  void MakeCurrent();
  // Handles pending window-system events and calls the input callbacks.
  void PollEvents();
  // Shows the frame drawn into the back buffer.
  void Present();

  // True once the user asked to close the window (or RequestClose was called).
  bool ShouldClose() const;
  void RequestClose();

  void SetTitle(std::string_view title);
  // Switches between full screen on the primary monitor and the last windowed placement.
  void SetFullscreen(bool on);
  void ToggleFullscreen();
  bool IsFullscreen() const;
  // Waits for the display's refresh on Present when on.
  void SetVsync(bool on);
  bool Vsync() const;
  // Resizes the windowed placement (window pixels).
  void SetSize(int width, int height);

  // Window size in window pixels (what cursor positions use).
  int Width() const;
  int Height() const;
  // Framebuffer size in device pixels (what the renderer draws).
  int FramebufferWidth() const;
  int FramebufferHeight() const;

  // Replaces the input handlers.
  void SetInputCallbacks(InputCallbacks callbacks);
  // Current state, kept from the events received so far.
  bool KeyDown(int key) const;
  bool MouseButtonDown(int button) const;
  CursorEvent Cursor() const;
  // Gamepad `index` (0..pad::kMaxPads-1) through the standard mapping; empty when absent.
  GamepadState Gamepad(int index) const;

  // Feeds events as if the window system had sent them (tests, headless runs).
  void InjectMouseButton(const MouseButtonEvent& event);
  void InjectCursor(const CursorEvent& event);
  void InjectKey(const KeyEvent& event);
  void InjectScroll(const ScrollEvent& event);
  void InjectResize(int width, int height);
  // A gamepad state that Gamepad(index) reports instead of the device's while set.
  void InjectGamepad(int index, const GamepadState& state);
  void ClearInjectedGamepads();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rf
