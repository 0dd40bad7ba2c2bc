/*
 * Construction opens the window, creates a renderer for it and loads the two fonts. From then on
 * each Render call rebuilds one RenderFrame from the live cameras, lights and meshes, lets the
 * overlay passes and then the guides append to it, and hands it to the renderer. Screenshot
 * requests only store a path and a frame number, which Render compares with its count of drawn
 * frames. The renderer depends on the window's context, so it is created after the window opens
 * and destroyed before it closes.
 */
#include "runtime/render/RenderSystem.h"

#include <algorithm>
#include <filesystem>

#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DirectionalLight.h"
#include "runtime/render/Guides.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/WindowEventSystem.h"

namespace rf {

RenderSystem::RenderSystem(const RenderOptions& options, bool headless, const Content* content) {
  WindowOptions wo;
  wo.title = options.title;
  wo.width = options.width;
  wo.height = options.height;
  wo.fullscreen = options.fullscreen;
  wo.vsync = options.vsync;
  wo.visible = options.visible;
  wo.samples = options.samples;
  wo.headless = headless;
  if (!window_.Open(wo)) {
    Log("render: no window, running headless");
    wo.headless = true;
    window_.Open(wo);
  }
  renderer_ = CreateRenderer(window_);
  if (!renderer_->IsNull()) Log("render: " + renderer_->Description());
  Guides::SetAvailable(!renderer_->IsNull());
  auto fontFile = [&](const char* name) -> std::string {
    // A given folder is used without checking that the file exists, so a wrong folder shows up as
    // a failed LoadFont, not as an empty name.
    if (!options.fontFolder.empty()) return (std::filesystem::path(options.fontFolder) / (std::string(name) + ".ttf")).string();
    if (!content) return {};
    auto file = content->Resolve(std::string("fonts/") + name, ".ttf");
    return file ? file->string() : std::string();
  };
  // The regular face comes first because the first font a renderer loads becomes its default.
  for (auto [name, id] : {std::pair{"DejaVuSans", &defaultFont_}, std::pair{"DejaVuSans-Bold", &boldFont_}}) {
    const std::string file = fontFile(name);
    if (file.empty()) {
      Log(std::string("render: no font ") + name + ".ttf; text will not show");
    } else {
      *id = renderer_->LoadFont(file);
    }
    // A mod's font that cannot be read (logged by LoadFont) leaves the shipped one in use.
    if (*id == 0 && !file.empty() && options.fontFolder.empty()) {
      const Content shipped(content->ContentFolder().string(), {});
      auto own = shipped.Resolve(std::string("fonts/") + name, ".ttf", false);
      // If the shipped file is the one that just failed, a second try would fail too, so the id
      // stays 0.
      if (own && own->string() != file) *id = renderer_->LoadFont(own->string());
    }
  }
}

RenderSystem::~RenderSystem() {
  Guides::SetAvailable(false);
  // GL objects go while their context still lives.
  renderer_.reset();
  window_.Close();
}

SpriteId RenderSystem::SpriteFor(const Picture& picture) {
  auto it = sprites_.find(picture.file);
  if (it != sprites_.end()) return it->second;
  const SpriteId id = renderer_->LoadSprite(picture.file);
  // A failed load is stored as well: its id 0 is returned at once next time, without trying the
  // file again.
  sprites_.emplace(picture.file, id);
  return id;
}

int RenderSystem::AddOverlay(std::function<void(RenderFrame&)> pass) {
  overlays_.push_back({nextOverlay_, std::move(pass)});
  return nextOverlay_++;
}

void RenderSystem::RemoveOverlay(int id) {
  overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(), [id](const Overlay& o) { return o.id == id; }),
                  overlays_.end());
}

void RenderSystem::RequestScreenshot(std::string path) {
  screenshotPath_ = std::move(path);
  screenshotFrame_ = 0;
}

void RenderSystem::ScreenshotAtFrame(std::string path, long long frame) {
  screenshotPath_ = std::move(path);
  screenshotFrame_ = std::max(1LL, frame);
}

glm::ivec2 RenderSystem::ViewportSize() const {
  return {std::max(1, window_.FramebufferWidth()), std::max(1, window_.FramebufferHeight())};
}

void RenderSystem::Collect() {
  frame_.Clear();
  const glm::ivec2 size = ViewportSize();
  frame_.viewportWidth = size.x;
  frame_.viewportHeight = size.y;
  frame_.environment = environment_;

  Camera* camera = Camera::Main();
  if (!camera && !Camera::Live().empty()) camera = Camera::Live().front();
  frame_.camera = camera ? camera->View() : CameraView{};
  // Clear keeps the light, so without this reset a sun that was switched off would go on shining
  // from the previous frame.
  frame_.light = SunLight{};
  if (DirectionalLight* light = DirectionalLight::Main()) light->ApplyTo(frame_.light);

  for (MeshRenderer* m : MeshRenderer::Live()) {
    frame_.AddMesh(m->mesh, m->transform().LocalToWorld(), m->material());
  }
  // A pass must not add or remove overlays, since this loop walks overlays_ itself and a change
  // would invalidate it.
  for (Overlay& o : overlays_) o.pass(frame_);
  if (Guides::Enabled())
    Guides::DrawInto(frame_);
  else
    Guides::Clear();
}

void RenderSystem::Render() {
  Collect();
  renderer_->Render(frame_);
  ++framesDrawn_;
  // The count is raised first, so the first frame is number 1: a request for frame 2 fails the
  // test at 1 and matches at 2. The idle value -1 never matches.
  if (screenshotFrame_ == 0 || screenshotFrame_ == framesDrawn_) {
    screenshotWritten_ = renderer_->Screenshot(screenshotPath_);
    if (screenshotWritten_) Log("render: saved " + screenshotPath_);
    // Cleared even when writing failed, so a request is tried once and not on each later frame.
    screenshotFrame_ = -1;
  }
  window_.Present();
}

void RegisterRenderTypes() {
  TypeRegistry::AddComponent<MeshRenderer>();
  TypeRegistry::AddComponent<Camera>();
  TypeRegistry::AddComponent<DirectionalLight>();
  RegisterPictureLoader();
}

RenderSystem* InstallRender(Engine& engine, const RenderOptions& options) {
  auto* render = engine.AddSystem(
      std::make_unique<RenderSystem>(options, engine.Headless(), &engine.content()));
  engine.AddSystem(std::make_unique<WindowEventSystem>(engine, render->window()));
  return render;
}

}  // namespace rf
