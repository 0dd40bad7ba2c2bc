/*
 * Build takes a frame in order: the floor and the meshes become instances, then the overlay items
 * on world canvases, sorted far to near, then the screen items in list order. AddItem turns one
 * overlay item into corners, uvs and packed colours, and EmitQuad appends each quad to the world
 * or screen lists it is handed. Quads join the last batch or open a new one, so draw order is kept
 * even where regrouping would save a draw call. The counting methods read what the latest Build
 * left behind.
 */
#include "runtime/render/FrameBatcher.h"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

// Edge threshold of plain letters, about 0.502; outlined passes go below it, so more of the area
// around a letter counts as inside.
constexpr float kTextEdge = 128.0f / 255.0f;

// Id 0 means no texture needed, so one batch can carry one sprite and one font together: a batch
// with sprite 3 accepts text in font 1, but a quad with sprite 4 then needs a new batch.
bool Compatible(const OverlayBatch& b, SpriteId sprite, FontId font) {
  return (sprite == 0 || b.sprite == 0 || b.sprite == sprite) && (font == 0 || b.font == 0 || b.font == font);
}

}  // namespace

uint32_t PackColor(const Color& color, float alphaScale) {
  // Clamping comes before scaling, so an overbright channel cannot spill into the next byte; 0.5
  // becomes 127.5 and rounds to 128.
  auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  // Red is the lowest byte: pure red at alpha 0.5 packs to 0x800000FF.
  return byte(color.r) | (byte(color.g) << 8) | (byte(color.b) << 16) | (byte(color.a * alphaScale) << 24);
}

// Splits the transform into unit axes and their lengths, so the columns hold no scale. Lengths are
// positive, so a mirrored axis stays mirrored in its column.
void FrameBatcher::AddInstance(const MeshItem& item) {
  const glm::mat4& t = item.transform;
  glm::vec3 axes[3] = {glm::vec3(t[0]), glm::vec3(t[1]), glm::vec3(t[2])};
  glm::vec3 scale;
  for (int i = 0; i < 3; ++i) {
    scale[i] = glm::length(axes[i]);
    // An axis scaled to almost nothing has no usable direction; the matching unit axis stands in
    // and avoids a division by zero.
    axes[i] = scale[i] > 1e-8f ? axes[i] / scale[i] : glm::vec3(i == 0, i == 1, i == 2);
  }
  MeshInstance inst;
  inst.column0 = glm::vec4(axes[0], 0);
  inst.column1 = glm::vec4(axes[1], 0);
  inst.column2 = glm::vec4(axes[2], 0);
  inst.column3 = t[3];
  if (item.mesh == MeshKind::Capsule) {
    // Round caps whatever the scale: the radius follows the wider of x and z, the height y.
    const float radius = 0.5f * std::max(scale.x, scale.z);
    // Scale (1, 2, 1) gives radius 0.5 and w 1.5, so half the drawn height is 2, the y scale. When
    // y is below the radius, w stops at 0 and a sphere is left.
    inst.shape = glm::vec4(radius, radius, radius, std::max(0.0f, scale.y - radius));
  } else {
    inst.shape = glm::vec4(scale, 0.0f);
  }
  inst.color = item.material.color;
  inst.material = glm::vec4(item.material.specular, item.material.emissive, item.material.checker, 0.0f);
  instances[static_cast<int>(item.mesh)].push_back(inst);
}

void FrameBatcher::EmitQuad(std::vector<OverlayVertex>& vertices, std::vector<OverlayBatch>& batches,
                            SpriteId sprite, FontId font, const glm::vec2 corners[4], const glm::vec2 uvs[4],
                            const uint32_t colors[4], OverlayMode mode, float p0, float p1, float p2,
                            const glm::mat4* canvas) {
  if (batches.empty() || !Compatible(batches.back(), sprite, font)) {
    OverlayBatch b;
    // Counted before this quad's vertices go in; it holds because each call appends exactly four.
    b.firstQuad = static_cast<uint32_t>(vertices.size() / 4);
    batches.push_back(b);
  }
  OverlayBatch& b = batches.back();
  // A batch that had no sprite or font so far takes on the one this quad needs; Compatible has
  // ruled out replacing a different one.
  if (sprite) b.sprite = sprite;
  if (font) b.font = font;
  ++b.quadCount;
  for (int i = 0; i < 4; ++i) {
    glm::vec3 p(corners[i], 0.0f);
    // Canvas items lie in the canvas's z = 0 plane and are moved to world space here, so batches
    // can span canvases without a matrix each.
    if (canvas) p = glm::vec3(*canvas * glm::vec4(corners[i], 0.0f, 1.0f));
    vertices.push_back({p.x, p.y, p.z, uvs[i].x, uvs[i].y, colors[i], static_cast<float>(mode), p0, p1, p2});
  }
}

void FrameBatcher::AddItem(const RenderFrame& frame, const FontLibrary& fonts, const OverlayItem& item,
                           const glm::mat4* canvas, std::vector<OverlayVertex>& vertices,
                           std::vector<OverlayBatch>& batches) {
  // Turns the box about its centre. Corners run top-left, top-right, bottom-right, bottom-left
  // with y down, and the uvs and colours below must follow the same order.
  auto rotatedCorners = [](glm::vec2 pos, glm::vec2 size, float degrees, glm::vec2 out[4]) {
    const glm::vec2 c = pos + size * 0.5f;
    const glm::vec2 h = size * 0.5f;
    const glm::vec2 offsets[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    const float a = glm::radians(degrees);
    const float cs = std::cos(a), sn = std::sin(a);
    for (int i = 0; i < 4; ++i) {
      const glm::vec2 o = offsets[i];
      out[i] = degrees == 0.0f ? c + o : c + glm::vec2(o.x * cs - o.y * sn, o.x * sn + o.y * cs);
    }
  };

  switch (item.kind) {
    case OverlayKind::Rect: {
      const RectItem& r = item.rect;
      if (r.size.x <= 0 || r.size.y <= 0 || r.opacity <= 0) return;
      glm::vec2 corners[4];
      rotatedCorners(r.position, r.size, r.rotation, corners);
      const glm::vec2 h = r.size * 0.5f;
      // Measured in the unrotated box, so the rounded corners turn with the rect.
      const glm::vec2 uvs[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
      const uint32_t top = PackColor(r.color, r.opacity);
      const uint32_t bottom = r.gradient ? PackColor(r.bottomColor, r.opacity) : top;
      const uint32_t colors[4] = {top, top, bottom, bottom};
      // Limited to half the shorter side: a 100 by 20 rect asking for radius 30 gets 10. The size
      // check above keeps the upper limit above zero, as std::clamp needs.
      const float radius = std::clamp(r.cornerRadius, 0.0f, std::min(h.x, h.y));
      EmitQuad(vertices, batches, 0, 0, corners, uvs, colors, OverlayMode::Solid, radius, h.x, h.y, canvas);
      break;
    }
    case OverlayKind::Sprite: {
      const SpriteItem& s = item.sprite;
      if (s.size.x <= 0 || s.size.y <= 0 || s.opacity <= 0) return;
      glm::vec2 corners[4];
      rotatedCorners(s.position, s.size, s.rotation, corners);
      const uint32_t c = PackColor(s.tint, s.opacity);
      const uint32_t colors[4] = {c, c, c, c};
      // Without a picture the sprite becomes a square-cornered rect in its tint, which fits into a
      // batch with any texture.
      if (s.sprite == 0) {
        const glm::vec2 h = s.size * 0.5f;
        const glm::vec2 uvs[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
        EmitQuad(vertices, batches, 0, 0, corners, uvs, colors, OverlayMode::Solid, 0, h.x, h.y, canvas);
      } else {
        const glm::vec2 uvs[4] = {{s.uv.x, s.uv.y}, {s.uv.z, s.uv.y}, {s.uv.z, s.uv.w}, {s.uv.x, s.uv.w}};
        EmitQuad(vertices, batches, s.sprite, 0, corners, uvs, colors, OverlayMode::Sprite, 0, 0, 0, canvas);
      }
      break;
    }
    case OverlayKind::Text: {
      const TextItem& t = item.text;
      if (t.opacity <= 0) return;
      glyphs_.clear();
      layout_.Layout(fonts, t, frame.Spans(item), &glyphs_);
      if (glyphs_.empty()) return;
      // Shadow, then outline, then the letters, so each sits on the one before.
      auto emitPass = [&](glm::vec2 offset, const Color* passColor, float outline) {
        for (const GlyphQuad& g : glyphs_) {
          const Font* font = fonts.Get(g.font);
          float threshold = kTextEdge;
          if (outline > 0) {
            const float basePixels = outline / g.scale;
            // Converts the outline to unscaled glyph pixels, then to a drop in threshold. Outline
            // 2 at scale 0.5 is 4 pixels; with a spread of 8 that is 4 * 16 / 255, so 0.502 falls
            // to 0.251. The floor of 0.02 keeps the threshold above zero, where empty atlas areas
            // would count as inside.
            threshold = std::max(0.02f, kTextEdge - basePixels * (128.0f / font->Spread()) / 255.0f);
          }
          // Shadow and outline take on the glyph's alpha, so a faded letter fades them too.
          const Color color = passColor ? Color(glm::vec3(*passColor), passColor->a * g.color.a) : g.color;
          const uint32_t c = PackColor(color, t.opacity);
          const uint32_t colors[4] = {c, c, c, c};
          const glm::vec2 corners[4] = {g.min + offset, {g.max.x + offset.x, g.min.y + offset.y}, g.max + offset,
                                        {g.min.x + offset.x, g.max.y + offset.y}};
          const glm::vec2 uvs[4] = {g.uvMin, {g.uvMax.x, g.uvMin.y}, g.uvMax, {g.uvMin.x, g.uvMax.y}};
          EmitQuad(vertices, batches, 0, g.font, corners, uvs, colors, OverlayMode::Text, threshold, 0, 0, canvas);
        }
      };
      if (t.shadowOffset != glm::vec2(0.0f) && t.shadowColor.a > 0) {
        // The shadow is widened by the outline as well, so it matches the outlined shape.
        emitPass(t.shadowOffset, &t.shadowColor, t.outline);
      }
      if (t.outline > 0 && t.outlineColor.a > 0) emitPass(glm::vec2(0.0f), &t.outlineColor, t.outline);
      emitPass(glm::vec2(0.0f), nullptr, 0.0f);
      break;
    }
  }
}

void FrameBatcher::Build(const RenderFrame& frame, const FontLibrary& fonts) {
  for (auto& list : instances) list.clear();
  worldVertices.clear();
  worldBatches.clear();
  screenVertices.clear();
  screenBatches.clear();

  const Environment& env = frame.environment;
  if (env.floor && env.floorSize > 0) {
    MeshItem floor;
    floor.mesh = MeshKind::Plane;
    floor.transform = glm::mat4(1.0f);
    floor.transform[0].x = env.floorSize;
    floor.transform[2].z = env.floorSize;
    // The floor is centred under the camera every frame, so moving sideways does not bring its
    // edge closer; its height stays fixed.
    floor.transform[3] = glm::vec4(frame.camera.position.x, env.floorHeight, frame.camera.position.z, 1.0f);
    floor.material.color = env.floorColor;
    floor.material.specular = 0.12f;
    floor.material.checker = env.floorTile;
    AddInstance(floor);
  }
  for (const MeshItem& item : frame.Meshes()) AddInstance(item);

  // World canvases draw back to front so their blending overlaps correctly; items keep their
  // order inside a canvas.
  const auto& overlay = frame.Overlay();
  const auto& canvases = frame.WorldCanvases();
  canvasDistance_.resize(canvases.size());
  for (size_t i = 0; i < canvases.size(); ++i) {
    // One distance per canvas, taken at its origin, so all items of a canvas compare equal and
    // fall back to list order.
    canvasDistance_[i] = glm::distance(glm::vec3(canvases[i].canvasToWorld[3]), frame.camera.position);
  }
  worldOrder_.clear();
  for (uint32_t i = 0; i < overlay.size(); ++i) {
    // Canvas ids start at 1, hence the - 1 in the lookups below. An id past the end is dropped
    // here, and the screen loop skips it too.
    if (overlay[i].canvas != 0 && overlay[i].canvas <= canvases.size()) worldOrder_.push_back(i);
  }
  // Ties keep the list order (a plain sort with the index as the last key: no scratch memory).
  std::sort(worldOrder_.begin(), worldOrder_.end(), [&](uint32_t a, uint32_t b) {
    const float da = canvasDistance_[overlay[a].canvas - 1], db = canvasDistance_[overlay[b].canvas - 1];
    return da != db ? da > db : a < b;
  });
  for (uint32_t i : worldOrder_) {
    AddItem(frame, fonts, overlay[i], &canvases[overlay[i].canvas - 1].canvasToWorld, worldVertices, worldBatches);
  }
  for (const OverlayItem& item : overlay) {
    if (item.canvas == 0) AddItem(frame, fonts, item, nullptr, screenVertices, screenBatches);
  }
}

int FrameBatcher::PlannedDrawCalls(bool shadows) const {
  int calls = 1;  // the sky
  for (const auto& list : instances) {
    // With shadows each non-empty mesh kind is drawn twice: three kinds and three 2D batches make
    // 1 + 6 + 3 = 10 calls.
    if (!list.empty()) calls += shadows ? 2 : 1;
  }
  calls += static_cast<int>(worldBatches.size() + screenBatches.size());
  return calls;
}

size_t FrameBatcher::InstanceCount() const {
  size_t n = 0;
  for (const auto& list : instances) n += list.size();
  return n;
}

}  // namespace rf
