/*
 * Keeps each named axis and button as a set of values, one per feed, so that the keyboard, gamepad
 * and script do not overwrite each other; GetAxis and GetButton merge them. Presses gather between
 * frames until Latch publishes them for GetButtonDown. Setting an axis or pressing a button under
 * a new name adds it, while asking these getters for an unknown name logs once and gives a neutral
 * value.
 */
#include "runtime/input/VirtualInput.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Log.h"

namespace rf {

VirtualInput::VirtualInput() {
  for (const char* a : {"Horizontal", "Vertical", "LookHorizontal", "LookVertical"}) axes_.push_back({a, {}});
  for (const char* b : {"LPunch", "RPunch", "LKick", "RKick"}) buttons_.push_back({b, {}});
}

namespace {
// The entry with this name in a list of axes or buttons, or null.
template <class List>
auto* FindIn(List& list, std::string_view name) {
  for (auto& x : list)
    if (x.name == name) return &x;
  // Both returns must have one type for auto* to be deduced, so the null is cast; front() sits
  // inside decltype and is not run, even on an empty list.
  return static_cast<decltype(&list.front())>(nullptr);
}
}  // namespace

const VirtualInput::Axis* VirtualInput::FindAxis(std::string_view name) const { return FindIn(axes_, name); }

const VirtualInput::Button* VirtualInput::FindButton(std::string_view name) const { return FindIn(buttons_, name); }

VirtualInput::Button& VirtualInput::GetOrAddButton(std::string_view name) {
  if (Button* b = FindIn(buttons_, name)) return *b;
  buttons_.push_back({std::string(name), {}});
  return buttons_.back();
}

void VirtualInput::WarnUnknown(std::string_view kind, std::string_view name) const {
  // Asked again every frame by a control the scene lacks: found without building the line.
  const auto said = [&](const std::pair<std::string, std::string>& w) { return w.first == kind && w.second == name; };
  if (std::find_if(warned_.begin(), warned_.end(), said) != warned_.end()) return;
  warned_.emplace_back(kind, name);
  Log("input: no virtual " + std::string(kind) + " named \"" + std::string(name) + "\"");
}

float VirtualInput::GetAxis(std::string_view name) const {
  const Axis* a = FindAxis(name);
  if (!a) {
    WarnUnknown("axis", name);
    return 0;
  }
  // The strongest feed wins, not the sum: keyboard -1 with gamepad 0.4 reads -1.
  float best = 0;
  for (float v : a->values)
    if (std::fabs(v) > std::fabs(best)) best = v;
  return best;
}

bool VirtualInput::GetButtonDown(std::string_view name) const {
  const Button* b = FindButton(name);
  if (!b) {
    WarnUnknown("button", name);
    return false;
  }
  return b->wentDown;
}

bool VirtualInput::GetButton(std::string_view name) const {
  const Button* b = FindButton(name);
  if (!b) {
    WarnUnknown("button", name);
    return false;
  }
  return b->Held();
}

void VirtualInput::SetAxis(std::string_view name, float value, InputFeed feed) {
  // Clamping would let NaN through, so it is dropped and the feed keeps its earlier value.
  if (std::isnan(value)) return;
  Axis* a = FindIn(axes_, name);
  if (!a) {
    axes_.push_back({std::string(name), {}});
    a = &axes_.back();
  }
  a->values[static_cast<size_t>(feed)] = std::clamp(value, -1.0f, 1.0f);
}

void VirtualInput::PressButton(std::string_view name, InputFeed feed) {
  Button& b = GetOrAddButton(name);
  // The device reader repeats this call every frame while a key is held; only the first counts as
  // a press.
  if (b.held[static_cast<size_t>(feed)]) return;
  // Another feed joining a button already held is no new press.
  if (!b.Held()) b.pressedSinceLatch = true;
  b.held[static_cast<size_t>(feed)] = true;
}

// Leaves pressedSinceLatch alone, so a tap pressed and released between two latches still shows as
// one press.
void VirtualInput::ReleaseButton(std::string_view name, InputFeed feed) {
  if (Button* b = FindIn(buttons_, name)) b->held[static_cast<size_t>(feed)] = false;
}

void VirtualInput::ClearFeed(InputFeed feed) {
  for (Axis& a : axes_) a.values[static_cast<size_t>(feed)] = 0;
  for (Button& b : buttons_) b.held[static_cast<size_t>(feed)] = false;
}

void VirtualInput::Latch() {
  for (Button& b : buttons_) {
    b.wentDown = b.pressedSinceLatch;
    b.pressedSinceLatch = false;
  }
}

// Unknown names read as 0 without a warning, unlike in GetAxis.
float VirtualInput::FeedAxis(std::string_view name, InputFeed feed) const {
  const Axis* a = FindAxis(name);
  return a ? a->values[static_cast<size_t>(feed)] : 0.0f;
}

bool VirtualInput::FeedHolds(std::string_view name, InputFeed feed) const {
  const Button* b = FindButton(name);
  return b && b->held[static_cast<size_t>(feed)];
}

std::vector<std::string> VirtualInput::AxisNames() const {
  std::vector<std::string> names;
  for (const Axis& a : axes_) names.push_back(a.name);
  return names;
}

std::vector<std::string> VirtualInput::ButtonNames() const {
  std::vector<std::string> names;
  for (const Button& b : buttons_) names.push_back(b.name);
  return names;
}

}  // namespace rf
