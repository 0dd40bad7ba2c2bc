/*
 * Builds left-handed view and projection matrices from a CameraView and maps between world points
 * and viewport pixels. Both mappings go through CameraViewProjection, one applying the matrix and
 * the other its inverse, so they agree on aspect and clip planes.
 */
#include "runtime/render/CameraMath.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace rf {

glm::mat4 CameraViewMatrix(const CameraView& camera) {
  const glm::vec3 forward = camera.rotation * glm::vec3(0, 0, 1);
  const glm::vec3 up = camera.rotation * glm::vec3(0, 1, 0);
  return glm::lookAtLH(camera.position, camera.position + forward, up);
}

glm::mat4 CameraProjectionMatrix(const CameraView& camera, float aspect) {
  // Keeps the depth range from collapsing to zero: near 0 and far 0 become 0.001 and 0.011.
  const float nearPlane = std::max(camera.nearPlane, 1e-3f);
  const float farPlane = std::max(camera.farPlane, nearPlane + 1e-2f);
  return glm::perspectiveLH_NO(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)),
                               std::max(aspect, 1e-4f), nearPlane, farPlane);
}

glm::mat4 CameraViewProjection(const CameraView& camera, int viewportWidth, int viewportHeight) {
  const float aspect = static_cast<float>(std::max(viewportWidth, 1)) / static_cast<float>(std::max(viewportHeight, 1));
  return CameraProjectionMatrix(camera, aspect) * CameraViewMatrix(camera);
}

glm::vec3 WorldToScreen(const CameraView& camera, int viewportWidth, int viewportHeight, const glm::vec3& world) {
  const glm::vec4 clip = CameraViewProjection(camera, viewportWidth, viewportHeight) * glm::vec4(world, 1.0f);
  // Measured along the view axis, not in a straight line: from an unrotated camera at the origin,
  // (3, 0, 4) gives 4, not 5.
  const float depth = glm::dot(world - camera.position, camera.rotation * glm::vec3(0, 0, 1));
  // Behind the camera the division flips the point; keep the direction readable instead.
  const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  const glm::vec2 ndc = glm::vec2(clip) / w;
  // Y is flipped because clip space points up: in 1280 x 720, ndc (0.5, 0.5) lands on pixel (960,
  // 180).
  return {(ndc.x * 0.5f + 0.5f) * viewportWidth, (0.5f - ndc.y * 0.5f) * viewportHeight, depth};
}

Ray ScreenToRay(const CameraView& camera, int viewportWidth, int viewportHeight, const glm::vec2& pixel) {
  const glm::mat4 inverse = glm::inverse(CameraViewProjection(camera, viewportWidth, viewportHeight));
  const glm::vec2 ndc(pixel.x / std::max(viewportWidth, 1) * 2.0f - 1.0f,
                      1.0f - pixel.y / std::max(viewportHeight, 1) * 2.0f);
  // Depth 1 is the far plane in this projection's -1 to 1 range; dividing by w then gives the
  // world point.
  glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
  farPoint /= farPoint.w;
  Ray ray;
  ray.origin = camera.position;
  ray.direction = glm::normalize(glm::vec3(farPoint) - camera.position);
  return ray;
}

}  // namespace rf
