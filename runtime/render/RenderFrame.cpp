/*
 * Gathers one frame's meshes and 2D items into flat lists, in the order they are added. Each 2D
 * item is stamped with currentCanvas_, so where it lands depends on the canvas calls made before
 * it. Text is copied into the single buffer chars_, and the spans get their views into it only
 * when Spans is called.
 */
#include "runtime/render/RenderFrame.h"

namespace rf {

glm::mat4 WorldCanvasMatrix(const glm::vec3& position, const glm::quat& rotation, float metresPerPixel,
                            const glm::vec2& pivot) {
  glm::mat4 m = glm::mat4_cast(rotation);
  m[0] *= metresPerPixel;
  m[1] *= -metresPerPixel;  // canvas y runs down
  m[2] *= metresPerPixel;
  m[3] = glm::vec4(position, 1.0f);
  // Shifts the pivot to the origin before scaling and turning. With no rotation, 0.01 m per pixel
  // and pivot (50, 20), pixel (150, 120) lands 1 m right of `position` and 1 m below it.
  return m * glm::mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-pivot.x, -pivot.y, 0, 1}};
}

void RenderFrame::Clear() {
  meshes_.clear();
  overlay_.clear();
  canvases_.clear();
  currentCanvas_ = 0;
  chars_.clear();
  spanText_.clear();
  spans_.clear();
  spanViewsFresh_ = true;
}

void RenderFrame::AddMesh(MeshKind mesh, const glm::mat4& transform, const Material& material) {
  meshes_.push_back({mesh, transform, material});
}

uint32_t RenderFrame::BeginWorldCanvas(const glm::mat4& canvasToWorld) {
  canvases_.push_back({canvasToWorld});
  // Kept one higher than the index, since 0 means the screen: the first canvas stores 1 and
  // returns 0.
  currentCanvas_ = static_cast<uint32_t>(canvases_.size());
  return currentCanvas_ - 1;
}

void RenderFrame::AddRect(const RectItem& item) {
  OverlayItem& o = overlay_.emplace_back();
  o.kind = OverlayKind::Rect;
  o.canvas = currentCanvas_;
  o.rect = item;
}

void RenderFrame::AddSprite(const SpriteItem& item) {
  OverlayItem& o = overlay_.emplace_back();
  o.kind = OverlayKind::Sprite;
  o.canvas = currentCanvas_;
  o.sprite = item;
}

void RenderFrame::AddText(const TextItem& item, std::string_view text) {
  TextSpan span;
  span.text = text;
  span.color = item.color;
  AddRichText(item, std::span<const TextSpan>(&span, 1));
}

void RenderFrame::AddRichText(const TextItem& item, std::span<const TextSpan> spans) {
  OverlayItem& o = overlay_.emplace_back();
  o.kind = OverlayKind::Text;
  o.canvas = currentCanvas_;
  o.text = item;
  o.spanBegin = static_cast<uint32_t>(spans_.size());
  o.spanCount = static_cast<uint32_t>(spans.size());
  for (const TextSpan& s : spans) {
    spanText_.push_back({static_cast<uint32_t>(chars_.size()), static_cast<uint32_t>(s.text.size())});
    chars_.append(s.text);
    TextSpan stored = s;
    stored.text = {};
    spans_.push_back(stored);
  }
  spanViewsFresh_ = false;
}

// Appending to chars_ may move its memory, so views are made from offsets at read time. Spans
// handed out earlier must not be used once more text is added.
void RenderFrame::FixSpanViews() const {
  if (spanViewsFresh_) return;
  for (size_t i = 0; i < spans_.size(); ++i) {
    spans_[i].text = std::string_view(chars_.data() + spanText_[i].begin, spanText_[i].length);
  }
  spanViewsFresh_ = true;
}

std::span<const TextSpan> RenderFrame::Spans(const OverlayItem& item) const {
  FixSpanViews();
  return std::span<const TextSpan>(spans_.data() + item.spanBegin, item.spanCount);
}

}  // namespace rf
