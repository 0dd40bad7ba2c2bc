/*
 * Tallies the items of each frame instead of drawing them. counts_ grows over the renderer's life,
 * while stats_ starts from zero at every Render.
 */
#include "runtime/render/NullRenderer.h"

#include "runtime/core/Log.h"

namespace rf {

void NullRenderer::Render(const RenderFrame& frame) {
  ++counts_.frames;
  counts_.meshes += static_cast<long long>(frame.Meshes().size());
  stats_ = RenderStats{};
  // The floor counts here but not in counts_.meshes: three meshes with the floor on give 4
  // instances and add 3 to the total.
  stats_.meshInstances = static_cast<int>(frame.Meshes().size()) + (frame.environment.floor ? 1 : 0);
  for (const OverlayItem& item : frame.Overlay()) {
    switch (item.kind) {
      case OverlayKind::Rect: ++counts_.rects; break;
      case OverlayKind::Sprite: ++counts_.sprites; break;
      case OverlayKind::Text: ++counts_.texts; break;
    }
    if (item.canvas != 0) {
      ++counts_.worldItems;
      ++stats_.worldQuads;
    } else {
      ++stats_.screenQuads;
    }
  }
}

bool NullRenderer::ReadPixels(Image*) { return false; }

bool NullRenderer::Screenshot(const std::string& path) {
  ++counts_.screenshots;
  Log("render: no screenshot without a window (" + path + ")");
  return false;
}

}  // namespace rf
