// The window's devices, through the sampler the app installs, reach fingers and virtual input.
#include <gtest/gtest.h>

#include "runtime/input/InputSystem.h"
#include "runtime/input/WindowRawInput.h"

namespace rf {
namespace {

// Feeds a headless window injected cursor, mouse and key events and checks what the input system
// makes of them over two frames. The raw source reads the window for the input system, so each
// BeginFrame turns the injections made before it into finger events and virtual button and axis
// state. The finger events are collected as strings, which lets one comparison check both their
// content and their order.
TEST(WindowRawInput, TheHeadlessWindowDrivesFingersAndButtons) {
  Window window;
  WindowOptions o;
  o.headless = true;
  o.width = 800;
  o.height = 600;
  ASSERT_TRUE(window.Open(o)) << window.Error();
  InputSystem input;
  input.SetRawSource([&](RawInput& raw) { ReadWindowInput(window, raw); });
  std::vector<std::string> seen;
  input.Touch().Subscribe(TouchInput::Event::Down, [&](const TouchFinger& f) {
    seen.push_back("down " + std::to_string(f.index) + " " + std::to_string(static_cast<int>(f.screenPosition.x)));
  });
  input.Touch().Subscribe(TouchInput::Event::Up, [&](const TouchFinger& f) { seen.push_back("up " + std::to_string(f.index)); });

  window.InjectCursor({400, 300});
  window.InjectMouseButton({mouse::kLeft, InputAction::Press, 0, 400, 300});
  window.InjectKey({keys::kJ, 0, InputAction::Press, 0});
  window.InjectKey({keys::kLeft, 0, InputAction::Press, 0});
  input.BeginFrame(1, 0);
  EXPECT_TRUE(input.Virtual().GetButtonDown("LKick"));
  EXPECT_EQ(input.Virtual().GetAxis("Horizontal"), -1);
  EXPECT_EQ(input.ScreenWidth(), window.FramebufferWidth());

  window.InjectMouseButton({mouse::kLeft, InputAction::Release, 0, 400, 300});
  input.BeginFrame(2, 0);
  // The finger reports framebuffer pixels, so the injected window x is scaled by the ratio of the
  // widths: 400 stays 400 at equal widths and becomes 800 at twice the width.
  const int x = static_cast<int>(400.0f * window.FramebufferWidth() / window.Width());
  EXPECT_EQ(seen, (std::vector<std::string>{"down 0 " + std::to_string(x), "up 0"}));
  // J is still held, but GetButtonDown is true only in the frame of the press.
  EXPECT_FALSE(input.Virtual().GetButtonDown("LKick"));
}

}  // namespace
}  // namespace rf
