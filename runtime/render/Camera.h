#pragma once
// A perspective camera at its object's transform, looking along the object's forward (+Z).
// The scene's main camera is the one on the object tagged "MainCamera".
#include <vector>

#include "runtime/core/Reflect.h"
#include "runtime/render/CameraMath.h"

namespace rf {

class Camera : public Component {
  RF_COMPONENT(Camera)
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.1f;
  float farClipPlane = 200.0f;

  static void Describe(TypeBuilder<Camera>& t);
  ~Camera() override;
  void OnEnable() override;
  void OnDisable() override;

  // The enabled camera on the first active object tagged "MainCamera", or null.
  static Camera* Main();
  // The view this camera gives now.
  CameraView View() const;
  // A world point in screen pixels (top-left origin, y down); z is the distance in front.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The ray from the camera through a screen pixel (top-left origin).
  Ray ScreenPointToRay(Vec2 pixel) const;

  // The cameras enabled on active objects.
  static const std::vector<Camera*>& Live();

 private:
  void Unlist();
  bool listed_ = false;
};

}  // namespace rf
