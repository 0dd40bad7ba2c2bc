#pragma once
// Draws the running scene each frame: collects the mesh renderers, the main camera and the
// light, lets other services add their 2D items (widgets), renders and shows the frame. Owns
// the window and the renderer; headless it keeps a windowless stand-in and the null twin.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/render/Picture.h"
#include "runtime/render/RenderFrame.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Window.h"

namespace rf {

// How the window opens.
struct RenderOptions {
  std::string title = "ragfight";
  int width = 1280;  // landscape phone proportions
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool visible = true;
  int samples = 4;
  // Where DejaVuSans.ttf and DejaVuSans-Bold.ttf are; empty: the content's "fonts" folder.
  std::string fontFolder;
};

class RenderSystem : public EngineSystem {
 public:
  // Opens the window unless `headless`; without a display it falls back to headless (logged).
  // Fonts come from options.fontFolder or else from `content` (may be null: no fonts).
  RenderSystem(const RenderOptions& options, bool headless, const Content* content);
  ~RenderSystem() override;

  // Last of all systems: drawing sees the frame's final state.
  int Order() const override { return 1000; }
  void Render() override;

  Window& window() { return window_; }
  Renderer& renderer() { return *renderer_; }
  bool Headless() const { return renderer_->IsNull(); }

  // The backdrop every frame starts from (sky, ambient light, haze, floor).
  Environment& environment() { return environment_; }
  // The fonts shipped with the game: DejaVu Sans and its bold face (0 when missing).
  FontId DefaultFont() const { return defaultFont_; }
  FontId BoldFont() const { return boldFont_; }
  // The renderer's picture for a content picture, loaded on first use.
  SpriteId SpriteFor(const Picture& picture);

  // Adds a pass that puts 2D items (or more meshes) into each frame after the scene's meshes;
  // passes run in the order added. Returns an id for RemoveOverlay.
  int AddOverlay(std::function<void(RenderFrame&)> pass);
  void RemoveOverlay(int id);

  // Saves the picture of the next frame drawn.
  void RequestScreenshot(std::string path);
  // Saves the picture of the frame numbered `frame` (1 = the first frame drawn).
  void ScreenshotAtFrame(std::string path, long long frame);
  // Whether the last screenshot taken was written.
  bool LastScreenshotWritten() const { return screenshotWritten_; }
  // Whether a screenshot asked for is still waiting for its frame.
  bool ScreenshotPending() const { return screenshotFrame_ != -1; }

  // What the last frame drew and with which camera; the viewport is the drawing size in pixels.
  const RenderFrame& LastFrame() const { return frame_; }
  glm::ivec2 ViewportSize() const;
  long long FramesDrawn() const { return framesDrawn_; }

 private:
  void Collect();

  Window window_;
  std::unique_ptr<Renderer> renderer_;
  Environment environment_;
  RenderFrame frame_;
  FontId defaultFont_ = 0, boldFont_ = 0;
  std::unordered_map<std::string, SpriteId> sprites_;
  struct Overlay {
    int id;
    std::function<void(RenderFrame&)> pass;
  };
  std::vector<Overlay> overlays_;
  int nextOverlay_ = 1;
  std::string screenshotPath_;
  long long screenshotFrame_ = -1;  // -1 none; 0 the next frame
  bool screenshotWritten_ = false;
  long long framesDrawn_ = 0;
};

// Registers MeshRenderer, Camera, DirectionalLight and the picture loader (once per process).
void RegisterRenderTypes();
// Adds the render and window-event systems to the engine (headless when the engine is).
RenderSystem* InstallRender(Engine& engine, const RenderOptions& options = {});

}  // namespace rf
