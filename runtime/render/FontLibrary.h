#pragma once
// The fonts a renderer has loaded, by id; the first one loaded is the default.
#include <memory>
#include <string>
#include <vector>

#include "runtime/render/Font.h"
#include "runtime/render/RenderFrame.h"

namespace rf {

// Owns fonts; ids start at 1 and stay valid for the library's life.
class FontLibrary {
 public:
  // Loads a TTF file once (the same path gives the same id); 0, with `error`, on failure.
  FontId Load(const std::string& path, std::string* error);
  // The font of an id; 0 or an unknown id gives the default; nullptr when none is loaded.
  const Font* Get(FontId id) const;
  // The id Get would use for `id`: itself when loaded, else the default (0 when none).
  FontId Resolve(FontId id) const { return id >= 1 && id <= fonts_.size() ? id : defaultFont_; }
  // The id that Get resolves 0 to.
  FontId DefaultFont() const { return defaultFont_; }
  void SetDefaultFont(FontId id);
  size_t Count() const { return fonts_.size(); }

 private:
  struct Entry {
    std::string path;
    std::unique_ptr<Font> font;
  };
  std::vector<Entry> fonts_;
  FontId defaultFont_ = 0;
};

}  // namespace rf
