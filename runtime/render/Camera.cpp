/*
 * Keeps one shared list of enabled cameras and turns a camera's transform and lens fields into the
 * CameraView that the screen mappings use. Enabling adds a camera to the list and disabling or
 * destroying it takes it out, so Main searches in order of enabling.
 */
#include "runtime/render/Camera.h"

#include <algorithm>

#include "runtime/core/Engine.h"
#include "runtime/render/RenderSystem.h"

namespace rf {

namespace {
std::vector<Camera*>& List() {
  static std::vector<Camera*> list;
  return list;
}

glm::ivec2 ScreenSize() {
  if (Engine::Exists()) {
    if (auto* render = Engine::Current().GetSystem<RenderSystem>()) return render->ViewportSize();
  }
  // With no engine or render system, the default option sizes stand in, so the point and ray
  // mappings still have a viewport.
  return {RenderOptions{}.width, RenderOptions{}.height};
}
}  // namespace

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane);
}

Camera::~Camera() { Unlist(); }

void Camera::OnEnable() {
  if (!listed_) List().push_back(this);
  listed_ = true;
}

void Camera::OnDisable() { Unlist(); }

void Camera::Unlist() {
  if (!listed_) return;
  auto& list = List();
  // The listed_ check above ensures the pointer is found; erasing the end iterator would be
  // undefined behaviour.
  list.erase(std::find(list.begin(), list.end(), this));
  listed_ = false;
}

Camera* Camera::Main() {
  for (Camera* c : List()) {
    if (c->object().tag == "MainCamera") return c;
  }
  return nullptr;
}

CameraView Camera::View() const {
  CameraView v;
  const Transform& t = transform();
  v.position = t.Position();
  v.rotation = t.Rotation();
  v.fieldOfView = fieldOfView;
  v.nearPlane = nearClipPlane;
  v.farPlane = farClipPlane;
  return v;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const glm::ivec2 size = ScreenSize();
  return WorldToScreen(View(), size.x, size.y, world);
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const {
  const glm::ivec2 size = ScreenSize();
  return ScreenToRay(View(), size.x, size.y, pixel);
}

const std::vector<Camera*>& Camera::Live() { return List(); }

}  // namespace rf
