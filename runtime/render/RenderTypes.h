#pragma once
// Plain values the renderer draws from: meshes, materials, the camera, the light, the backdrop.
#include <cstdint>

#include "runtime/core/Math.h"

namespace rf {

// Colours (rf::Color) reach the renderer as authored, with straight alpha, components 0..1; the
// renderer treats them as display values and lights the meshes in linear light.

// Colour from 0..255 components.
constexpr Color Rgba8(int r, int g, int b, int a = 255) {
  return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

// The built-in meshes, each in unit size at the origin of its object:
// Box 1 m cube; Sphere 1 m across; Capsule 1 m across and 2 m tall along Y; Cylinder likewise;
// Plane 1 m square in XZ facing +Y. An object's scale stretches them (a capsule keeps round caps).
enum class MeshKind : uint8_t { Box, Sphere, Capsule, Cylinder, Plane };
constexpr int kMeshKindCount = 5;

// How a surface answers light.
struct Material {
  Color color{0.8f, 0.8f, 0.8f, 1.0f};
  float specular = 0.3f;  // 0 matte .. 1 glossy
  float emissive = 0.0f;  // 0 lit .. 1 shows its colour unlit
  float checker = 0.0f;   // >0: a two-tone checker of this tile size (m) on the surface, for floors
};

// A perspective camera that looks along its local +Z with +Y up and +X to the screen's right.
struct CameraView {
  glm::vec3 position{0.0f, 2.0f, -10.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearPlane = 0.1f;
  float farPlane = 200.0f;
};

// The sun: parallel light with a shadow map around a focus region.
struct SunLight {
  glm::vec3 direction{0.45f, -0.8f, 0.4f};  // the way the light travels (normalised when used)
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.85f;  // 0 no darkening .. 1 full shadow
  // Shadowed region: a sphere around `shadowCenter` of `shadowRadius` metres. With
  // `followCamera` the centre is the point `shadowDistance` ahead of the camera.
  bool followCamera = true;
  float shadowDistance = 10.0f;
  glm::vec3 shadowCenter{0.0f};
  float shadowRadius = 12.0f;
};

// The backdrop: a sky gradient, hemisphere ambient light, distance haze and an optional floor.
struct Environment {
  Color skyTop = Rgba8(58, 96, 168);
  Color skyHorizon = Rgba8(196, 214, 232);
  Color groundColor = Rgba8(120, 116, 110);  // below the horizon, beyond the floor
  Color ambientSky = Rgba8(150, 170, 200);
  Color ambientGround = Rgba8(90, 80, 70);
  float ambientIntensity = 0.45f;
  float hazeStart = 25.0f;  // metres from the camera where haze begins
  float hazeEnd = 120.0f;   // metres where only the horizon colour remains
  bool floor = true;
  float floorHeight = 0.0f;
  float floorSize = 200.0f;  // edge length (m), centred under the camera's x and z
  Color floorColor = Rgba8(176, 170, 160);
  float floorTile = 1.0f;  // checker tile (m); 0 plain
};

// Horizontal and vertical placement of text in its box.
enum class HAlign : uint8_t { Left, Center, Right };
enum class VAlign : uint8_t { Top, Middle, Bottom };

}  // namespace rf
