// Font bytes from the fuzzer, loaded as the renderer loads a mod's font: a font that loads
// must answer for every code point it is asked to draw.
#include <string>
#include <vector>

#include "fuzz/FuzzFolder.h"
#include "runtime/render/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::Font font;
  std::string error;
  if (!font.LoadFromMemory(std::vector<uint8_t>(data, data + size), &error)) {
    if (error.empty()) rf::fuzz::Fault("a refused font without a reason");
    return 0;
  }
  const size_t texels = static_cast<size_t>(font.AtlasWidth()) * static_cast<size_t>(font.AtlasHeight());
  if (font.AtlasWidth() < 0 || font.AtlasHeight() < 0 || font.Atlas().size() != texels)
    rf::fuzz::Fault("an atlas whose size does not match its texels");
  float pen = 0;
  for (uint32_t cp : {0u, 32u, 65u, 86u, 97u, 233u, 0x20ACu, 0x10FFFFu}) {
    const rf::Glyph& g = font.GlyphFor(cp);
    pen += g.advance + font.Kerning(cp, 65u);
    if (g.visible && (g.u0 < 0 || g.v0 < 0 || g.u1 > 1 || g.v1 > 1))
      rf::fuzz::Fault("a glyph outside the atlas");
  }
  (void)pen;
  return 0;
}
