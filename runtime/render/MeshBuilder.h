#pragma once
// Generates the built-in meshes as vertex and index lists (no GPU involved).
#include <cstdint>
#include <vector>

#include "runtime/render/RenderTypes.h"

namespace rf {

// A mesh vertex. The drawn position is position * shape.xyz + (0, cap * shape.w, 0), where the
// per-instance shape carries the scale, and for capsules the radius and half the straight part.
struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float cap = 0.0f;  // +1 upper capsule cap, -1 lower, 0 everything else
};

// Triangles with outward normals; (b - a) x (c - a) points the way the face looks.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

// The unit mesh of a kind (sizes as MeshKind describes; capsules as a unit sphere split at the
// equator, stretched by the shape).
MeshData BuildMesh(MeshKind kind);

}  // namespace rf
