#pragma once
// The renderer's null twin: takes the same calls as the GL one and counts them, draws nothing.
#include "runtime/render/Renderer.h"

namespace rf {

// Counts frames and items; fonts still load (for text measuring) and pictures report their size.
class NullRenderer : public Renderer {
 public:
  // Running totals since creation.
  struct Counts {
    long long frames = 0;
    long long meshes = 0;
    long long rects = 0;
    long long sprites = 0;
    long long texts = 0;
    long long worldItems = 0;  // 2D items placed in world canvases
    long long screenshots = 0;
  };

  void Render(const RenderFrame& frame) override;
  bool ReadPixels(Image* out) override;
  bool Screenshot(const std::string& path) override;
  bool IsNull() const override { return true; }
  std::string Description() const override { return "null"; }

  const Counts& Totals() const { return counts_; }

 private:
  Counts counts_;
};

}  // namespace rf
