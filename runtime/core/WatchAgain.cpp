#include "runtime/core/WatchAgain.h"

#include <utility>

namespace rf {
namespace {

std::function<void()>& WatchBackend() {
  static std::function<void()> backend;
  return backend;
}

}  // namespace

void WatchAgain::SetBackend(std::function<void()> watch) { WatchBackend() = std::move(watch); }
bool WatchAgain::Available() { return static_cast<bool>(WatchBackend()); }
void WatchAgain::Watch() {
  if (WatchBackend()) WatchBackend()();
}

}  // namespace rf
