#pragma once
// Turns a frame's item list into GPU-ready batches: one instance array per mesh kind and 2D quads
// grouped by the texture they need, so a busy frame takes a handful of draw calls. Pure CPU work,
// shared by the GL renderer, the benchmarks and the tests.
#include <array>
#include <cstdint>
#include <vector>

#include "runtime/render/FontLibrary.h"
#include "runtime/render/RenderFrame.h"
#include "runtime/render/TextLayout.h"

namespace rf {

// One mesh instance as the vertex shader reads it.
struct MeshInstance {
  glm::vec4 column0, column1, column2, column3;  // rotation and position, no scale
  glm::vec4 shape;                                // scale xyz; w half the straight part of a capsule
  glm::vec4 color;
  glm::vec4 material;  // specular, emissive, checker tile, unused
};

// How a 2D vertex is shaded.
enum class OverlayMode : uint8_t { Solid = 0, Sprite = 1, Text = 2 };

// One 2D vertex; screen ones are in pixels (y down), world ones in metres.
struct OverlayVertex {
  float x, y, z;
  float u, v;            // solid: pixels from the rect centre; sprite and text: texture coordinates
  uint32_t color;        // r, g, b, a bytes
  float mode;            // an OverlayMode
  float p0, p1, p2;      // solid: corner radius, half width, half height; text: edge threshold
};

// A run of quads that share their textures.
struct OverlayBatch {
  uint32_t firstQuad = 0;
  uint32_t quadCount = 0;
  SpriteId sprite = 0;  // 0 when no quad needs a picture
  FontId font = 0;      // 0 when no quad needs a font atlas
};

// Batches of one frame; Build overwrites them and reuses the memory.
class FrameBatcher {
 public:
  void Build(const RenderFrame& frame, const FontLibrary& fonts);

  std::array<std::vector<MeshInstance>, kMeshKindCount> instances;
  std::vector<OverlayVertex> worldVertices;  // four per quad
  std::vector<OverlayBatch> worldBatches;
  std::vector<OverlayVertex> screenVertices;
  std::vector<OverlayBatch> screenBatches;

  // Draw calls a GL renderer makes for these batches (shadow pass, meshes, sky, 2D).
  int PlannedDrawCalls(bool shadows) const;
  // Meshes drawn this frame, the floor included.
  size_t InstanceCount() const;

 private:
  void AddInstance(const MeshItem& item);
  void AddItem(const RenderFrame& frame, const FontLibrary& fonts, const OverlayItem& item,
               const glm::mat4* canvas, std::vector<OverlayVertex>& vertices, std::vector<OverlayBatch>& batches);
  void EmitQuad(std::vector<OverlayVertex>& vertices, std::vector<OverlayBatch>& batches, SpriteId sprite,
                FontId font, const glm::vec2 corners[4], const glm::vec2 uvs[4], const uint32_t colors[4],
                OverlayMode mode, float p0, float p1, float p2, const glm::mat4* canvas);

  TextLayout layout_;
  std::vector<GlyphQuad> glyphs_;
  std::vector<uint32_t> worldOrder_;
  std::vector<float> canvasDistance_;
};

// Packs a colour (0..1 components) with an extra alpha factor into r, g, b, a bytes.
uint32_t PackColor(const Color& color, float alphaScale = 1.0f);

}  // namespace rf
