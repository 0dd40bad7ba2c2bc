#pragma once
// A busy arena frame shared by the render tests, the benchmark and visual checks: rows of
// capsule ragdolls in fighting stances with floating bars, and a phone HUD.
#include "runtime/render/RenderFrame.h"

namespace rf::scenes {

struct CrowdOptions {
  int ragdolls = 30;      // 15 capsules each
  int widgets = 100;      // 2D items: two floating-bar parts per ragdoll, the rest on the HUD
  float time = 0.0f;      // seconds: sways the poses
  FontId font = 0;        // for the HUD labels
  int width = 1280;
  int height = 720;
};

// Parts of one ragdoll.
constexpr int kPartsPerRagdoll = 15;

// The capsule from `a` to `b` (end cap centres) of `radius`.
MeshItem CapsuleBetween(const glm::vec3& a, const glm::vec3& b, float radius, const Color& color);

// Clears `frame` and fills it with the crowd.
void BuildCrowd(RenderFrame& frame, const CrowdOptions& options);

}  // namespace rf::scenes
