/*
 * Keeps one process-wide vibration callback and hands it the clamped length of a pulse once the
 * trace has had it.
 */
#include "runtime/core/Haptics.h"

#include <algorithm>
#include <utility>

#include "runtime/core/Trace.h"

namespace rf {
namespace {
std::function<void(int)>& Backend() {
  static std::function<void(int)> backend;
  return backend;
}
}  // namespace

void Haptics::SetBackend(std::function<void(int)> backend) { Backend() = std::move(backend); }

void Haptics::Pulse(int milliseconds) {
  // Trace and backend both get the clamped value: 0 becomes 1, 5000 becomes 1000.
  milliseconds = std::clamp(milliseconds, 1, 1000);
  if (Trace::Enabled()) Trace::Emit("vibrate", {{"ms", milliseconds}});
  if (Backend()) Backend()(milliseconds);
}

}  // namespace rf
