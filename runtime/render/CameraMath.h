#pragma once
// The camera's matrices and screen mapping, shared by the renderer and whoever needs to place
// things on screen (widgets over world points, touch rays).
#include "runtime/render/RenderTypes.h"

namespace rf {

// World to view: the camera looks along its rotation's +Z with +Y up and +X to the right.
glm::mat4 CameraViewMatrix(const CameraView& camera);
// View to clip for a viewport of this width / height.
glm::mat4 CameraProjectionMatrix(const CameraView& camera, float aspect);
glm::mat4 CameraViewProjection(const CameraView& camera, int viewportWidth, int viewportHeight);

// A world point in viewport pixels (top-left origin, y down); z is the distance in front of the
// camera along its view axis (negative behind it).
glm::vec3 WorldToScreen(const CameraView& camera, int viewportWidth, int viewportHeight, const glm::vec3& world);

// The ray from the camera through a viewport pixel.
struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};
Ray ScreenToRay(const CameraView& camera, int viewportWidth, int viewportHeight, const glm::vec2& pixel);

}  // namespace rf
