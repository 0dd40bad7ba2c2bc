/*
 * Runs one GLFW window with its GL context, or headless only a recorded size and input state.
 * Device events enter through GLFW callbacks that find the Impl by the window's user pointer, and
 * injected events call the same Handle methods, so both paths update the same state before
 * reaching the user's handlers. Most queries read that mirrored state instead of asking GLFW. GLFW
 * itself is shared by all windows through a user count: Open takes a share and Close gives it
 * back. Events arrive while PollEvents runs, so state such as KeyDown is as fresh as the last poll
 * or injection.
 */
#include "runtime/render/Window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten/html5.h>

#include "runtime/platform/web/WebPage.h"
#include "runtime/platform/web/WebTouch.h"
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <thread>

#include "runtime/core/Log.h"

namespace rf {

// Key, button and modifier numbers pass between GLFW and the engine without translation, so the
// values have to agree. The kCount checks also keep the state arrays large enough for the highest
// GLFW code.
static_assert(keys::kSpace == GLFW_KEY_SPACE && keys::kA == GLFW_KEY_A && keys::kD == GLFW_KEY_D);
static_assert(keys::kEscape == GLFW_KEY_ESCAPE && keys::kEnter == GLFW_KEY_ENTER);
static_assert(keys::kRight == GLFW_KEY_RIGHT && keys::kLeft == GLFW_KEY_LEFT);
static_assert(keys::kDown == GLFW_KEY_DOWN && keys::kUp == GLFW_KEY_UP);
static_assert(keys::kF11 == GLFW_KEY_F11 && keys::kF12 == GLFW_KEY_F12);
static_assert(keys::kLeftShift == GLFW_KEY_LEFT_SHIFT && keys::kRightAlt == GLFW_KEY_RIGHT_ALT);
static_assert(keys::kCount == GLFW_KEY_LAST + 1);
static_assert(mouse::kLeft == GLFW_MOUSE_BUTTON_LEFT && mouse::kRight == GLFW_MOUSE_BUTTON_RIGHT);
static_assert(mouse::kCount == GLFW_MOUSE_BUTTON_LAST + 1);
static_assert(mods::kShift == GLFW_MOD_SHIFT && mods::kControl == GLFW_MOD_CONTROL);
static_assert(mods::kAlt == GLFW_MOD_ALT && mods::kSuper == GLFW_MOD_SUPER);
#if !defined(__EMSCRIPTEN__)
// Gamepad() copies GLFW's buttons and axes index by index, so the order and counts must match. The
// web build reorders through a table instead.
static_assert(pad::kA == GLFW_GAMEPAD_BUTTON_A && pad::kDpadLeft == GLFW_GAMEPAD_BUTTON_DPAD_LEFT);
static_assert(pad::kButtonCount == GLFW_GAMEPAD_BUTTON_LAST + 1);
static_assert(pad::kLeftX == GLFW_GAMEPAD_AXIS_LEFT_X);
static_assert(pad::kRightTrigger == GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER);
static_assert(pad::kAxisCount == GLFW_GAMEPAD_AXIS_LAST + 1);
#endif

namespace {

// Open windows that hold GLFW; it starts on the step from 0 to 1 and terminates on the step back
// to 0.
int gGlfwUsers = 0;
bool gQuietErrors = false;  // while retrying start-up
std::string gLastError;

// Keeps the text even while quiet, so that AcquireGlfw can log the last failure once instead of
// one line per attempt.
void OnGlfwError(int code, const char* text) {
  gLastError = "error " + std::to_string(code) + ": " + (text ? text : "");
  if (!gQuietErrors) Log("window: " + gLastError);
}

// Takes one share of GLFW, starting it when nobody holds it yet. It tries five times with 100 ms
// between tries, so a failing start sleeps 400 ms in all. The count rises only on success, so each
// true needs exactly one ReleaseGlfw.
bool AcquireGlfw() {
  if (gGlfwUsers == 0) {
    // GLFW allows this before glfwInit, and it has to come first to catch the errors of glfwInit
    // itself.
    glfwSetErrorCallback(OnGlfwError);
    // A busy virtual display (Xvfb on a loaded machine) now and then refuses a connection
    // that it accepts a moment later.
    bool started = false;
    gQuietErrors = true;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      started = glfwInit() == GLFW_TRUE;
    }
    gQuietErrors = false;
    if (!started) {
      Log("window: " + gLastError);
      return false;
    }
  }
  ++gGlfwUsers;
  return true;
}

// The test for a positive count keeps a surplus call from driving it below zero and spoiling the
// next start.
void ReleaseGlfw() {
  if (gGlfwUsers > 0 && --gGlfwUsers == 0) glfwTerminate();
}

// In the browser the page's touch events bring the fingers (several at once, at the pixel
// ratio); its GLFW folds them into one mouse as well, which is ignored once a finger was seen,
// and always when the page brings the mouse as a finger too.
bool IgnoresGlfwMouse() {
#if defined(__EMSCRIPTEN__)
  return web::TouchSeen() || web::MouseFollowed();
#else
  return false;
#endif
}

InputAction ToAction(int action) {
  if (action == GLFW_PRESS) return InputAction::Press;
  if (action == GLFW_REPEAT) return InputAction::Repeat;
  return InputAction::Release;
}

}  // namespace

// GLFW's user pointer refers to this object, so its address must not change while the window
// exists; the unique_ptr in Window keeps it fixed on the heap.
struct Window::Impl {
  // Null when headless or closed; the methods below test it before calling GLFW.
  GLFWwindow* window = nullptr;
  bool open = false;
  bool headless = true;
  bool closeRequested = false;
  bool fullscreen = false;
  bool vsync = true;
  std::string error;
  int width = 0;
  int height = 0;
  int fbWidth = 0;
  int fbHeight = 0;
  // Windowed placement to return to when leaving full screen.
  int savedX = 100;
  int savedY = 100;
  int savedWidth = 0;
  int savedHeight = 0;
  InputCallbacks callbacks;
  std::array<bool, keys::kCount> keyDown{};
  std::array<bool, mouse::kCount> buttonDown{};
  CursorEvent cursor;
  // A filled slot takes precedence over the device; an empty one lets Gamepad read the hardware.
  std::array<std::optional<GamepadState>, pad::kMaxPads> injectedPads;

  // State changes before the handler runs, so a handler that queries the window sees the new
  // state. An out-of-range button skips the array but still reaches the handler.
  void HandleMouseButton(const MouseButtonEvent& e) {
    if (e.button >= 0 && e.button < mouse::kCount) buttonDown[e.button] = e.action != InputAction::Release;
    cursor = {e.x, e.y};
    if (callbacks.onMouseButton) callbacks.onMouseButton(e);
  }
  void HandleCursor(const CursorEvent& e) {
    cursor = e;
    if (callbacks.onCursor) callbacks.onCursor(e);
  }
  // Repeat counts as held. GLFW reports unknown keys as -1, which the range test keeps out of the
  // array while the handler still receives the scancode.
  void HandleKey(const KeyEvent& e) {
    if (e.key >= 0 && e.key < keys::kCount) keyDown[e.key] = e.action != InputAction::Release;
    if (callbacks.onKey) callbacks.onKey(e);
  }
  void HandleScroll(const ScrollEvent& e) {
    if (callbacks.onScroll) callbacks.onScroll(e);
  }
  // The size and framebuffer callbacks each end here, so one desktop resize can call the handler
  // twice, the first time with the other pair still at its old value.
  void HandleResize() {
    if (callbacks.onResize) callbacks.onResize(width, height, fbWidth, fbHeight);
  }

#if defined(__EMSCRIPTEN__)
  // The page sizes the canvas: the screen's CSS size times the pixel ratio. The browser's GLFW
  // reports the cursor in those drawing-buffer pixels too, so window and framebuffer sizes match.
  // True when the size changed.
  bool FollowCanvas() {
    web::UpdateCanvasSize();
    const int w = std::max(1, web::CanvasWidth());
    const int h = std::max(1, web::CanvasHeight());
    // All four numbers are compared because the GLFW callbacks can change either pair on their
    // own.
    if (w == fbWidth && h == fbHeight && w == width && h == height) return false;
    width = fbWidth = w;
    height = fbHeight = h;
    return true;
  }
#endif

  // Valid only after InstallCallbacks has stored the user pointer.
  static Impl& From(GLFWwindow* w) { return *static_cast<Impl*>(glfwGetWindowUserPointer(w)); }

  void InstallCallbacks() {
    // Set before the callbacks, since each of them finds its Impl through this pointer.
    glfwSetWindowUserPointer(window, this);
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int modifiers) {
      if (IgnoresGlfwMouse()) return;
      Impl& self = From(w);
      double x = 0, y = 0;
      // GLFW's button callback carries no position, so the cursor is asked for here.
      glfwGetCursorPos(w, &x, &y);
      self.HandleMouseButton({button, ToAction(action), modifiers, x, y});
    });
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
      if (!IgnoresGlfwMouse()) From(w).HandleCursor({x, y});
    });
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int scancode, int action, int modifiers) {
      From(w).HandleKey({key, scancode, ToAction(action), modifiers});
    });
    glfwSetScrollCallback(window, [](GLFWwindow* w, double dx, double dy) { From(w).HandleScroll({dx, dy}); });
    glfwSetWindowSizeCallback(window, [](GLFWwindow* w, int width, int height) {
      Impl& self = From(w);
      self.width = width;
      self.height = height;
      self.HandleResize();
    });
    glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int width, int height) {
      Impl& self = From(w);
      self.fbWidth = width;
      self.fbHeight = height;
      self.HandleResize();
    });
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() { Close(); }

// Starts from a closed window and clears the error, close request, keys and buttons; handlers,
// injected gamepads and the last cursor position survive. Each failure path leaves the window null
// and open false.
bool Window::Open(const WindowOptions& options) {
  Close();
  Impl& s = *impl_;
  s.error.clear();
  s.closeRequested = false;
  s.keyDown.fill(false);
  s.buttonDown.fill(false);
  // Both sizes start equal and at least 1, so a request for 0 by 720 becomes 1 by 720. Headless
  // keeps these values; a real window replaces them below.
  s.width = s.fbWidth = std::max(1, options.width);
  s.height = s.fbHeight = std::max(1, options.height);
  s.savedWidth = s.width;
  s.savedHeight = s.height;
  s.vsync = options.vsync;
  s.fullscreen = false;
  // Returns before GLFW is touched, so headless runs need no display.
  if (options.headless) {
    s.headless = true;
    s.open = true;
    return true;
  }
  s.headless = false;
  if (!AcquireGlfw()) {
    s.error = "the window system could not be started";
    Log("window: " + s.error);
    return false;
  }
  // Hints persist in GLFW from one window to the next, so they are reset before new ones are set.
  glfwDefaultWindowHints();
#if defined(__EMSCRIPTEN__) || defined(RAGFIGHT_GLES)
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
#else
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  // macOS gives core contexts of 3.2 and later only when they are forward compatible.
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
#endif
  glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  glfwWindowHint(GLFW_SAMPLES, std::max(0, options.samples));
  s.window = glfwCreateWindow(s.width, s.height, options.title.c_str(), nullptr, nullptr);
  if (!s.window && options.samples > 0) {
    // Some virtual displays offer no multisampled configuration: try again without.
    glfwWindowHint(GLFW_SAMPLES, 0);
    s.window = glfwCreateWindow(s.width, s.height, options.title.c_str(), nullptr, nullptr);
  }
  if (!s.window) {
    s.error = "no window with an OpenGL context (3.3 core, or ES 3.0 on the web) could be made";
    Log("window: " + s.error);
    // Close releases GLFW only when there is a window, so the share taken above must be returned
    // here.
    ReleaseGlfw();
    return false;
  }
  // The swap interval applies to the current context, so this has to precede it.
  glfwMakeContextCurrent(s.window);
  glfwSwapInterval(s.vsync ? 1 : 0);
#if defined(__EMSCRIPTEN__)
  // Making the window set the canvas to the asked size; the page's size wins.
  s.FollowCanvas();
#else
  // The system may grant another size than asked, and on a dense display the framebuffer is
  // larger: at scale 2, a 1280 by 720 window has 2560 by 1440 pixels.
  glfwGetWindowSize(s.window, &s.width, &s.height);
  glfwGetFramebufferSize(s.window, &s.fbWidth, &s.fbHeight);
  glfwGetWindowPos(s.window, &s.savedX, &s.savedY);
#endif
  s.InstallCallbacks();
  s.open = true;
  // Done last because it needs the finished window and its placement. A missing monitor leaves the
  // window windowed, and Open still succeeds.
  if (options.fullscreen) SetFullscreen(true);
  return true;
}

// The window goes before its GLFW share, since the last release terminates GLFW. The context dies
// with it, so GL objects must be deleted beforehand. The sizes stay readable afterwards.
void Window::Close() {
  Impl& s = *impl_;
  if (s.window) {
    glfwDestroyWindow(s.window);
    s.window = nullptr;
    ReleaseGlfw();
  }
  s.open = false;
  s.headless = true;
  s.fullscreen = false;
}

bool Window::IsOpen() const { return impl_->open; }
bool Window::HasContext() const { return impl_->window != nullptr; }
bool Window::IsHeadless() const { return impl_->headless; }
const std::string& Window::Error() const { return impl_->error; }

void Window::MakeCurrent() {
  if (impl_->window) glfwMakeContextCurrent(impl_->window);
}

void Window::PollEvents() {
  if (!impl_->window) return;
  glfwPollEvents();
#if defined(__EMSCRIPTEN__)
  // Rotations and resizes of the page reach no GLFW callback.
  if (impl_->FollowCanvas()) impl_->HandleResize();
#endif
}

void Window::Present() {
  if (impl_->window) glfwSwapBuffers(impl_->window);
}

bool Window::ShouldClose() const {
  // The own flag serves headless runs; a click on the close button shows only in GLFW's flag.
  return impl_->closeRequested || (impl_->window && glfwWindowShouldClose(impl_->window));
}

void Window::RequestClose() {
  impl_->closeRequested = true;
  if (impl_->window) glfwSetWindowShouldClose(impl_->window, GLFW_TRUE);
}

void Window::SetTitle(std::string_view title) {
  // A string_view need not end in a null character, which GLFW requires, hence the copy.
  if (impl_->window) glfwSetWindowTitle(impl_->window, std::string(title).c_str());
}

// Headless only records the flag. When no monitor is found the flag keeps its old value, so a
// later call tries again.
void Window::SetFullscreen(bool on) {
  Impl& s = *impl_;
  if (on == s.fullscreen) return;
  if (!s.window) {
    s.fullscreen = on;
    return;
  }
#if defined(__EMSCRIPTEN__)
  // The page owns the canvas: the browser's full-screen mode, asked for at the next user event.
  if (on) {
    emscripten_request_fullscreen("#canvas", EM_TRUE);
  } else {
    emscripten_exit_fullscreen();
  }
  // Records what was asked for; the new canvas size arrives later through FollowCanvas in
  // PollEvents.
  s.fullscreen = on;
  return;
#endif
  if (on) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!mode) {
      Log("window: no monitor for full screen");
      return;
    }
    // Must be read before the switch, because afterwards these calls would return the full-screen
    // placement.
    glfwGetWindowPos(s.window, &s.savedX, &s.savedY);
    glfwGetWindowSize(s.window, &s.savedWidth, &s.savedHeight);
    // Using the monitor's current mode avoids a change of resolution.
    glfwSetWindowMonitor(s.window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
  } else {
    glfwSetWindowMonitor(s.window, nullptr, s.savedX, s.savedY, s.savedWidth, s.savedHeight, 0);
  }
  s.fullscreen = on;
  // Changing the monitor can reset the swap interval on some drivers.
  glfwSwapInterval(s.vsync ? 1 : 0);
  // Read at once, so that Width() and the others are right before the next poll.
  glfwGetWindowSize(s.window, &s.width, &s.height);
  glfwGetFramebufferSize(s.window, &s.fbWidth, &s.fbHeight);
}

void Window::ToggleFullscreen() { SetFullscreen(!impl_->fullscreen); }
bool Window::IsFullscreen() const { return impl_->fullscreen; }

// Acts on the current context, so this window's context is made current first and stays so for the
// caller. The stored value is applied again by SetFullscreen.
void Window::SetVsync(bool on) {
  impl_->vsync = on;
  if (impl_->window) {
    glfwMakeContextCurrent(impl_->window);
    glfwSwapInterval(on ? 1 : 0);
  }
}

bool Window::Vsync() const { return impl_->vsync; }

// Headless takes the size at once and calls the resize handler. In desktop full screen only the
// saved size changes: asking for 800 by 600 there shows when full screen ends.
void Window::SetSize(int width, int height) {
  Impl& s = *impl_;
  width = std::max(1, width);
  height = std::max(1, height);
  if (!s.window) {
    InjectResize(width, height);
    return;
  }
#if defined(__EMSCRIPTEN__)
  // The page's layout sizes the canvas.
  return;
#endif
  if (s.fullscreen) {
    s.savedWidth = width;
    s.savedHeight = height;
    return;
  }
  glfwSetWindowSize(s.window, width, height);
  glfwGetWindowSize(s.window, &s.width, &s.height);
  glfwGetFramebufferSize(s.window, &s.fbWidth, &s.fbHeight);
}

int Window::Width() const { return impl_->width; }
int Window::Height() const { return impl_->height; }
int Window::FramebufferWidth() const { return impl_->fbWidth; }
int Window::FramebufferHeight() const { return impl_->fbHeight; }

void Window::SetInputCallbacks(InputCallbacks callbacks) { impl_->callbacks = std::move(callbacks); }

bool Window::KeyDown(int key) const { return key >= 0 && key < keys::kCount && impl_->keyDown[key]; }

bool Window::MouseButtonDown(int button) const {
  // Once GLFW's mouse is ignored, a release may never reach buttonDown, so its stored value is not
  // consulted.
  if (IgnoresGlfwMouse()) return false;
  return button >= 0 && button < mouse::kCount && impl_->buttonDown[button];
}

CursorEvent Window::Cursor() const { return impl_->cursor; }

// An injected state wins even without a window; after that comes the device. A bad index, a
// headless window or a missing pad gives the default state.
GamepadState Window::Gamepad(int index) const {
  GamepadState out;
  if (index < 0 || index >= pad::kMaxPads) return out;
  if (impl_->injectedPads[index]) return *impl_->injectedPads[index];
  if (!impl_->window) return out;
#if defined(__EMSCRIPTEN__)
  // The browser's "standard" gamepad layout, reordered into ours.
  EmscriptenGamepadEvent state;
  // Sampling must come first, because the count and status calls read the sample it takes.
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS || index >= emscripten_get_num_gamepads() ||
      emscripten_get_gamepad_status(index, &state) != EMSCRIPTEN_RESULT_SUCCESS || !state.connected) {
    return out;
  }
  out.connected = true;
  // Entry i is the browser's button for our button i: ours at 6 reads the browser's 8, ours at 12
  // reads its 15. The browser's 6 and 7 are missing because they are the triggers, read as axes
  // below.
  constexpr int kFromStandard[pad::kButtonCount] = {0, 1, 2, 3, 4, 5, 8, 9, 16, 10, 11, 12, 15, 13, 14};
  for (int i = 0; i < pad::kButtonCount; ++i) {
    out.buttons[i] = kFromStandard[i] < state.numButtons && state.digitalButton[kFromStandard[i]];
  }
  for (int i = 0; i < 4 && i < state.numAxes; ++i) out.axes[i] = static_cast<float>(state.axis[i]);
  // Maps the browser's 0..1 to GLFW's -1..1, so half pressed, 0.5, becomes 0. A pad without the
  // button reports -1, fully released.
  out.axes[pad::kLeftTrigger] = state.numButtons > 6 ? static_cast<float>(state.analogButton[6]) * 2 - 1 : -1;
  out.axes[pad::kRightTrigger] = state.numButtons > 7 ? static_cast<float>(state.analogButton[7]) * 2 - 1 : -1;
#else
  GLFWgamepadstate state;
  // A joystick without a gamepad mapping counts as absent.
  if (!glfwJoystickIsGamepad(GLFW_JOYSTICK_1 + index) || !glfwGetGamepadState(GLFW_JOYSTICK_1 + index, &state)) {
    return out;
  }
  out.connected = true;
  for (int i = 0; i < pad::kButtonCount; ++i) out.buttons[i] = state.buttons[i] == GLFW_PRESS;
  for (int i = 0; i < pad::kAxisCount; ++i) out.axes[i] = state.axes[i];
#endif
  return out;
}

// Injected mouse events go straight to the handler and skip the IgnoresGlfwMouse test that filters
// device events.
void Window::InjectMouseButton(const MouseButtonEvent& event) { impl_->HandleMouseButton(event); }
void Window::InjectCursor(const CursorEvent& event) { impl_->HandleCursor(event); }
void Window::InjectKey(const KeyEvent& event) { impl_->HandleKey(event); }
void Window::InjectScroll(const ScrollEvent& event) { impl_->HandleScroll(event); }

// Changes the recorded sizes only, not a real window, and calls the handler once with both pairs
// equal.
void Window::InjectResize(int width, int height) {
  Impl& s = *impl_;
  s.width = s.fbWidth = std::max(1, width);
  s.height = s.fbHeight = std::max(1, height);
  s.HandleResize();
}

// The copy stays in force until replaced or cleared, so a default state hides a connected device.
void Window::InjectGamepad(int index, const GamepadState& state) {
  if (index >= 0 && index < pad::kMaxPads) impl_->injectedPads[index] = state;
}

void Window::ClearInjectedGamepads() {
  for (auto& p : impl_->injectedPads) p.reset();
}

}  // namespace rf
