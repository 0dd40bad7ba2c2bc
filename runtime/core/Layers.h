#pragma once
// Named layers of objects and colliders (0..31), used by masks in physics queries.
#include <string>
#include <string_view>

namespace rf {

// The layer with this name ("Default", "Ground", ...), or -1.
int LayerFromName(std::string_view name);
// The name of a layer, or its number as text when it has none.
std::string LayerName(int layer);
// A mask with the bits of the named layers set.
unsigned LayerMask(std::initializer_list<std::string_view> names);

}  // namespace rf
