#pragma once
// The renderer: draws a RenderFrame, loads fonts and pictures, measures text and saves
// screenshots. Two twins take the same calls: OpenGL, and a null one that only counts.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/render/FontLibrary.h"
#include "runtime/render/Image.h"
#include "runtime/render/RenderFrame.h"
#include "runtime/render/TextLayout.h"

namespace rf {

class Window;

// What the last frame cost.
struct RenderStats {
  int drawCalls = 0;      // GL draw calls issued (0 for the null renderer)
  int meshInstances = 0;  // meshes drawn, the floor included
  int screenQuads = 0;    // 2D quads over the scene (glyphs count one each)
  int worldQuads = 0;     // 2D quads in world canvases
  int batches = 0;        // 2D batches (each one draw call)
};

// Base of both twins; all calls on the main thread with the window's context current.
class Renderer {
 public:
  virtual ~Renderer();

  // Draws the frame into the window's back buffer (or just counts it).
  virtual void Render(const RenderFrame& frame) = 0;
  // Copies what the last Render drew; call before Window::Present. False when there is nothing.
  virtual bool ReadPixels(Image* out) = 0;
  // Writes what the last Render drew to a PNG file; false, with a log line, on failure.
  virtual bool Screenshot(const std::string& path);
  // True for the null twin.
  virtual bool IsNull() const = 0;
  // Short description for logs ("OpenGL 4.5 (Core Profile) Mesa ...", "null").
  virtual std::string Description() const = 0;

  // Costs of the last Render.
  const RenderStats& Stats() const { return stats_; }

  // Loads a TTF font once per path; the first one becomes the default. 0, with a log line, on failure.
  FontId LoadFont(const std::string& path);
  // Loads a picture once per path; 0, with a log line, on failure.
  SpriteId LoadSprite(const std::string& path);
  // A picture's size in pixels; zero for 0 or an unknown id.
  glm::ivec2 SpriteSize(SpriteId sprite) const;
  // Where text would land (its block's top-left and size), without drawing it.
  TextBounds MeasureText(const TextItem& item, std::span<const TextSpan> spans);
  TextBounds MeasureText(const TextItem& item, std::string_view text);
  const FontLibrary& Fonts() const { return fonts_; }

 protected:
  // Called once a font or picture is in memory, so a GPU twin can upload it.
  virtual void OnFontLoaded(FontId, const Font&) {}
  virtual void OnSpriteLoaded(SpriteId, const Image&) {}

  FontLibrary fonts_;
  RenderStats stats_;

 private:
  struct SpriteInfo {
    std::string path;
    glm::ivec2 size;
  };
  std::vector<SpriteInfo> sprites_;
  TextLayout measure_;
};

// The renderer for a window: OpenGL when it has a context, otherwise (or when GL set-up fails,
// with a log line) the null twin.
std::unique_ptr<Renderer> CreateRenderer(Window& window);
// The null twin alone.
std::unique_ptr<Renderer> CreateNullRenderer();

}  // namespace rf
