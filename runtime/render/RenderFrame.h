#pragma once
// The per-frame list of what to draw: 3D meshes, then 2D items over the scene (screen space)
// or inside it (world-space canvases). Filled fresh each frame; Clear keeps the memory.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/render/RenderTypes.h"

namespace rf {

// A font loaded by the renderer; 0 stands for the renderer's default font.
using FontId = uint32_t;
// A picture loaded by the renderer; 0 is none.
using SpriteId = uint32_t;

// One mesh in the world. `transform` maps the unit mesh to the world (rotation, scale, position).
struct MeshItem {
  MeshKind mesh = MeshKind::Box;
  glm::mat4 transform{1.0f};
  Material material;
};

// A run of rich text in one style. Size 0 and font 0 take the text item's own.
struct TextSpan {
  std::string_view text;
  Color color{1.0f};
  float size = 0.0f;  // pixels (of the canvas)
  FontId font = 0;
};

// A filled rectangle; position is its top-left corner in canvas pixels, y down.
struct RectItem {
  glm::vec2 position{0.0f};
  glm::vec2 size{0.0f};
  Color color{1.0f};
  // With `gradient`, the colour runs from `color` at the top to `bottomColor` at the bottom.
  bool gradient = false;
  Color bottomColor{1.0f};
  float cornerRadius = 0.0f;  // pixels
  float rotation = 0.0f;      // degrees clockwise about the centre
  float opacity = 1.0f;       // multiplies the alpha (group opacity)
};

// A picture stretched over a rectangle, tinted.
struct SpriteItem {
  glm::vec2 position{0.0f};
  glm::vec2 size{0.0f};
  SpriteId sprite = 0;
  Color tint{1.0f};
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0, u1, v1 of the picture, v down
  float rotation = 0.0f;
  float opacity = 1.0f;
};

// Text placed in a box: aligned inside it (a zero-size box makes the position an anchor point).
struct TextItem {
  glm::vec2 position{0.0f};
  glm::vec2 size{0.0f};
  FontId font = 0;
  float fontSize = 32.0f;  // pixels
  Color color{1.0f};
  HAlign align = HAlign::Left;
  VAlign verticalAlign = VAlign::Top;
  float lineSpacing = 1.0f;  // multiple of the font's line height
  bool wrap = false;         // break lines at spaces to fit the box width
  float outline = 0.0f;      // outline width in pixels, 0 none
  Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  glm::vec2 shadowOffset{0.0f};  // drop shadow offset in pixels, zero none
  Color shadowColor{0.0f, 0.0f, 0.0f, 0.6f};
  float opacity = 1.0f;
};

// What kind of 2D item an entry of the overlay list is.
enum class OverlayKind : uint8_t { Rect, Sprite, Text };

// A stored 2D item (the union of the three kinds); read by the renderers.
struct OverlayItem {
  OverlayKind kind = OverlayKind::Rect;
  uint32_t canvas = 0;  // 0 the screen, else 1 + index into WorldCanvases()
  RectItem rect;
  SpriteItem sprite;
  TextItem text;
  uint32_t spanBegin = 0;
  uint32_t spanCount = 0;
};

// A canvas placed in the world: canvas pixels (x right, y down) map through `canvasToWorld`.
struct WorldCanvas {
  glm::mat4 canvasToWorld{1.0f};
};

// The matrix of a world canvas whose pixel `pivot` sits at `position`, turned by `rotation`,
// with `metresPerPixel` (canvas x goes along the rotation's +X, canvas y down along its -Y).
glm::mat4 WorldCanvasMatrix(const glm::vec3& position, const glm::quat& rotation, float metresPerPixel,
                            const glm::vec2& pivot = glm::vec2(0.0f));

// Everything one frame draws.
class RenderFrame {
 public:
  // Forgets all items (keeps the camera, light and environment); capacity is kept.
  void Clear();

  CameraView camera;
  SunLight light;
  Environment environment;
  // Target size in device pixels; the screen canvas uses these pixels too.
  int viewportWidth = 1280;
  int viewportHeight = 720;

  void AddMesh(const MeshItem& item) { meshes_.push_back(item); }
  void AddMesh(MeshKind mesh, const glm::mat4& transform, const Material& material);

  // Sends the following 2D items into a world canvas until EndWorldCanvas; returns its index.
  uint32_t BeginWorldCanvas(const glm::mat4& canvasToWorld);
  // Sends the following 2D items to the screen again.
  void EndWorldCanvas() { currentCanvas_ = 0; }

  void AddRect(const RectItem& item);
  void AddSprite(const SpriteItem& item);
  // One span in the item's own style.
  void AddText(const TextItem& item, std::string_view text);
  // Several spans; their text is copied, so the views may die after the call.
  void AddRichText(const TextItem& item, std::span<const TextSpan> spans);

  const std::vector<MeshItem>& Meshes() const { return meshes_; }
  const std::vector<OverlayItem>& Overlay() const { return overlay_; }
  const std::vector<WorldCanvas>& WorldCanvases() const { return canvases_; }
  // The spans of a text item, their text viewing this frame's storage.
  std::span<const TextSpan> Spans(const OverlayItem& item) const;

 private:
  void FixSpanViews() const;

  std::vector<MeshItem> meshes_;
  std::vector<OverlayItem> overlay_;
  std::vector<WorldCanvas> canvases_;
  uint32_t currentCanvas_ = 0;
  // Span text lives in one buffer; views are pointed into it when read.
  std::string chars_;
  struct SpanText {
    uint32_t begin;
    uint32_t length;
  };
  std::vector<SpanText> spanText_;
  mutable std::vector<TextSpan> spans_;
  mutable bool spanViewsFresh_ = true;
};

}  // namespace rf
