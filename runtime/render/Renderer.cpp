/*
 * Holds what the renderers share: the loaded fonts and pictures, text measuring, and PNG saving on
 * top of ReadPixels. Loading returns an id, with 0 for failure, and calls a hook once for new data
 * so that a derived renderer can take it up. CreateRenderer chooses between the OpenGL renderer
 * and the null one.
 */
#include "runtime/render/Renderer.h"

#include "runtime/core/Log.h"
#include "runtime/render/NullRenderer.h"
#include "runtime/render/Window.h"
#include "runtime/render/gl/GlRenderer.h"

namespace rf {

Renderer::~Renderer() = default;

bool Renderer::Screenshot(const std::string& path) {
  Image image;
  if (!ReadPixels(&image)) {
    Log("render: nothing drawn to save as " + path);
    return false;
  }
  std::string error;
  if (!SavePng(path, image, &error)) {
    Log("render: " + error);
    return false;
  }
  return true;
}

FontId Renderer::LoadFont(const std::string& path) {
  const size_t before = fonts_.Count();
  std::string error;
  FontId id = fonts_.Load(path, &error);
  if (id == 0) {
    Log("render: " + error);
    return 0;
  }
  // The count grows only for a new font, so a path loaded before does not reach the hook again.
  if (fonts_.Count() != before) OnFontLoaded(id, *fonts_.Get(id));
  return id;
}

SpriteId Renderer::LoadSprite(const std::string& path) {
  for (size_t i = 0; i < sprites_.size(); ++i) {
    // Ids are the index plus one, leaving 0 free for none; entries are not removed, so ids stay
    // valid.
    if (sprites_[i].path == path) return static_cast<SpriteId>(i + 1);
  }
  Image image;
  std::string error;
  if (!LoadImageFile(path, &image, &error)) {
    Log("render: cannot read picture " + path + ": " + error);
    return 0;
  }
  sprites_.push_back({path, {image.width, image.height}});
  SpriteId id = static_cast<SpriteId>(sprites_.size());
  OnSpriteLoaded(id, image);
  return id;
}

glm::ivec2 Renderer::SpriteSize(SpriteId sprite) const {
  if (sprite == 0 || sprite > sprites_.size()) return glm::ivec2(0);
  return sprites_[sprite - 1].size;
}

TextBounds Renderer::MeasureText(const TextItem& item, std::span<const TextSpan> spans) {
  // With no output list, Layout stops once the bounds are known.
  return measure_.Layout(fonts_, item, spans, nullptr);
}

TextBounds Renderer::MeasureText(const TextItem& item, std::string_view text) {
  TextSpan span;
  span.text = text;
  span.color = item.color;
  return MeasureText(item, std::span<const TextSpan>(&span, 1));
}

std::unique_ptr<Renderer> CreateNullRenderer() { return std::make_unique<NullRenderer>(); }

std::unique_ptr<Renderer> CreateRenderer(Window& window) {
  if (window.HasContext()) {
    // The context has to be current before GL set-up makes its calls. If set-up fails, control
    // falls through to the null renderer.
    window.MakeCurrent();
    std::string error;
    auto gl = CreateGlRenderer(&error);
    if (gl) return gl;
    Log("render: OpenGL set-up failed, drawing nothing: " + error);
  }
  return CreateNullRenderer();
}

}  // namespace rf
