#pragma once
// Brief vibrations of the device (a hit taken, a finishing blow). The platform gives the
// backend (the browser's vibration where the device has one); without one nothing moves, but
// every pulse is still traced, so a headless run shows when the device would have vibrated.
#include <functional>

namespace rf {

class Haptics {
 public:
  // The platform's vibration; empty: none.
  static void SetBackend(std::function<void(int milliseconds)> backend);
  // One pulse of `milliseconds` (clamped to 1..1000): a "vibrate" trace event and the backend.
  static void Pulse(int milliseconds);
};

}  // namespace rf
