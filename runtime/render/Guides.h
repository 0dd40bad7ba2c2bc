#pragma once
// Debug guides: wire spheres, lines and arrows that game code asks for during a frame and the
// window draws over the scene that frame. Off by default, and only ever on with a window that
// draws (the --guides option or the G key); headless every call is a single test of a flag.
// Main thread only.
#include "runtime/core/Math.h"

namespace rf {

class RenderFrame;

class Guides {
 public:
  static constexpr Color kGreen{0.1f, 0.9f, 0.2f, 1};
  static constexpr Color kRed{0.95f, 0.15f, 0.1f, 1};

  // True while guides are asked for and a window draws them: callers skip their work otherwise.
  static bool Enabled();
  // Asks for guides (or not); they show only once a window is available.
  static void SetEnabled(bool on);
  static void Toggle() { SetEnabled(!requested_); }
  static bool Requested() { return requested_; }
  // Set by the render system when a real window draws frames.
  static void SetAvailable(bool available);

  // World-space shapes for this frame; ignored while not enabled.
  static void Line(Vec3 from, Vec3 to, Color color);
  // Three great circles around the centre.
  static void WireSphere(Vec3 center, float radius, Color color);
  // A line from `from` along `direction` (its length is the shaft's), with a head of lines
  // `headLength` long, spread `headAngle` degrees from the shaft.
  static void Arrow(Vec3 from, Vec3 direction, Color color, float headLength = 0.25f, float headAngle = 20);

  // Puts this frame's guides into the frame as thin unlit rods, then forgets them.
  static void DrawInto(RenderFrame& frame);
  // Forgets this frame's guides without drawing them.
  static void Clear();
  // Guides asked for since the last draw (tests).
  static int PendingLines();

 private:
  static bool requested_;
  static bool available_;
};

}  // namespace rf
