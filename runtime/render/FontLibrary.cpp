/*
 * Loads each font path once and hands out ids equal to the slot index plus one, leaving 0 for
 * failure; the first font loaded while no default is set becomes the default.
 */
#include "runtime/render/FontLibrary.h"

namespace rf {

FontId FontLibrary::Load(const std::string& path, std::string* error) {
  for (size_t i = 0; i < fonts_.size(); ++i) {
    if (fonts_[i].path == path) return static_cast<FontId>(i + 1);
  }
  auto font = std::make_unique<Font>();
  // A failed font is not stored, so asking again retries the file.
  if (!font->Load(path, error)) return 0;
  fonts_.push_back({path, std::move(font)});
  FontId id = static_cast<FontId>(fonts_.size());
  if (defaultFont_ == 0) defaultFont_ = id;
  return id;
}

const Font* FontLibrary::Get(FontId id) const {
  id = Resolve(id);
  if (id == 0) return nullptr;
  return fonts_[id - 1].font.get();
}

void FontLibrary::SetDefaultFont(FontId id) {
  if (id >= 1 && id <= fonts_.size()) defaultFont_ = id;
}

}  // namespace rf
