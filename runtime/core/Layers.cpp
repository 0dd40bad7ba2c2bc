/*
 * Translates between layer names and numbers through one fixed table, and builds bit masks from
 * names.
 */
#include "runtime/core/Layers.h"

#include <array>

namespace rf {
namespace {
constexpr std::array<std::pair<const char*, int>, 9> kLayers = {{
    {"Default", 0},
    {"TransparentFX", 1},
    {"Ignore Raycast", 2},
    {"Water", 4},
    {"UI", 5},
    {"Ground", 8},
    {"Player", 9},
    {"Enemy", 10},
    {"Ragdoll", 11},
}};
}

int LayerFromName(std::string_view name) {
  for (const auto& [n, l] : kLayers)
    if (name == n) return l;
  return -1;
}

std::string LayerName(int layer) {
  for (const auto& [n, l] : kLayers)
    if (l == layer) return n;
  // A number without a name comes back as digits, so 3 gives "3".
  return std::to_string(layer);
}

unsigned LayerMask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (auto n : names) {
    const int l = LayerFromName(n);
    // Unknown names add no bit. Default and Ground give 1 + 256 = 257.
    if (l >= 0) mask |= 1u << l;
  }
  return mask;
}

}  // namespace rf
