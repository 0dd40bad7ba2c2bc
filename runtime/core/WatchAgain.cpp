/*
 * Keeps the callbacks the platform registers for replaying and forwards the game's requests to
 * them. Each backend lives in a function-local static, built on first use, and setting one
 * replaces the one before. With no backend set, the watch calls do nothing.
 */
#include "runtime/core/WatchAgain.h"

#include <utility>

namespace rf {
namespace {

std::function<void()>& WatchBackend() {
  static std::function<void()> backend;
  return backend;
}

std::function<void()>& FightBackend() {
  static std::function<void()> backend;
  return backend;
}

struct Shelf {
  std::function<std::vector<KeptFight>()> list;
  std::function<void(long long)> watch;
};

Shelf& ShelfBackend() {
  static Shelf shelf;
  return shelf;
}

}  // namespace

void WatchAgain::SetBackend(std::function<void()> watch) { WatchBackend() = std::move(watch); }
bool WatchAgain::Available() { return static_cast<bool>(WatchBackend()); }
void WatchAgain::Watch() {
  if (WatchBackend()) WatchBackend()();
}
void WatchAgain::SetFightBackend(std::function<void()> watch) { FightBackend() = std::move(watch); }
bool WatchAgain::FightAvailable() { return static_cast<bool>(FightBackend()); }
void WatchAgain::WatchFight() {
  if (FightBackend()) FightBackend()();
}
void WatchAgain::SetShelfBackend(std::function<std::vector<KeptFight>()> list, std::function<void(long long)> watch) {
  ShelfBackend() = {std::move(list), std::move(watch)};
}
// Both callbacks are needed: a list without a way to play its fights counts as no shelf, so
// KeptFights returns nothing and WatchKept does nothing.
bool WatchAgain::ShelfAvailable() { return ShelfBackend().list && ShelfBackend().watch; }
std::vector<KeptFight> WatchAgain::KeptFights() {
  return ShelfAvailable() ? ShelfBackend().list() : std::vector<KeptFight>{};
}
void WatchAgain::WatchKept(long long number) {
  if (ShelfAvailable()) ShelfBackend().watch(number);
}

}  // namespace rf
