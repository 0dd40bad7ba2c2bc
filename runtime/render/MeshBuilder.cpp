/*
 * Builds each mesh from rings, quads and discs that append to one MeshData, indexing from where
 * their own vertices start, so pieces can be combined freely. The pieces supply correct normals
 * but pay no heed to winding. OrientOutward therefore runs last, over the whole mesh, and flips
 * the triangles that disagree with their normals.
 */
#include "runtime/render/MeshBuilder.h"

#include <cmath>

namespace rf {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 16;  // around
constexpr int kRings = 12;     // pole to pole, even so the equator is a ring

// Rings of vertices joined by quads; ring r has kSegments + 1 vertices (the seam repeats).
void JoinRings(MeshData& m, uint32_t firstRing, int ringCount) {
  const uint32_t stride = kSegments + 1;
  for (int r = 0; r + 1 < ringCount; ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(kSegments); ++s) {
      uint32_t a = firstRing + r * stride + s;
      uint32_t b = a + 1;
      uint32_t c = a + stride;
      uint32_t d = c + 1;
      // a and b are neighbours on this ring, c and d lie below them on the next: with 17 vertices
      // a ring, the first quad is 0, 1, 17, 18. At a pole one of the two triangles shrinks to
      // almost no area.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  }
}

// With `sphereNormal` the point lies on a sphere and `y` is ignored; otherwise `y` sets the height
// and the normal is horizontal, as a cylinder wall needs.
void AddRing(MeshData& m, float latitude, float radiusScale, float y, float cap, bool sphereNormal) {
  for (int s = 0; s <= kSegments; ++s) {
    float lon = 2.0f * kPi * s / kSegments;
    float cl = std::cos(latitude);
    glm::vec3 dir(cl * std::cos(lon), std::sin(latitude), cl * std::sin(lon));
    MeshVertex v;
    if (sphereNormal) {
      v.position = dir * radiusScale;
      v.normal = dir;
    } else {
      v.position = glm::vec3(dir.x * radiusScale, y, dir.z * radiusScale);
      // The tiny offset keeps normalize away from a zero vector.
      v.normal = glm::normalize(glm::vec3(dir.x, 0.0f, dir.z) + glm::vec3(1e-12f));
    }
    v.cap = cap;
    m.vertices.push_back(v);
  }
}

// `u` and `v` are half edges, so lengths of 0.5 give a 1 by 1 quad. Each quad has its own four
// vertices, which keeps box faces flat-shaded at shared edges.
void AddQuad(MeshData& m, glm::vec3 center, glm::vec3 u, glm::vec3 v, glm::vec3 normal) {
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  for (glm::vec2 k : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
    m.vertices.push_back({center + u * k.x + v * k.y, normal, 0.0f});
  }
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A triangle fan with its own rim vertices: the cylinder wall has vertices at the same places, but
// with sideways normals.
void AddDisc(MeshData& m, float y, float radius, glm::vec3 normal) {
  uint32_t center = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({glm::vec3(0, y, 0), normal, 0.0f});
  for (int s = 0; s <= kSegments; ++s) {
    float lon = 2.0f * kPi * s / kSegments;
    m.vertices.push_back({glm::vec3(radius * std::cos(lon), y, radius * std::sin(lon)), normal, 0.0f});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(kSegments); ++s) {
    m.indices.insert(m.indices.end(), {center, center + 1 + s, center + 2 + s});
  }
}

// Turns every triangle to face the way its vertex normals point.
void OrientOutward(MeshData& m) {
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const MeshVertex& a = m.vertices[m.indices[t]];
    const MeshVertex& b = m.vertices[m.indices[t + 1]];
    const MeshVertex& c = m.vertices[m.indices[t + 2]];
    glm::vec3 faceNormal = glm::cross(b.position - a.position, c.position - a.position);
    // Capsule caps are stretched apart when drawn: judge by the drawn shape of a long capsule.
    if (a.cap != 0 || b.cap != 0 || c.cap != 0) {
      // The two equator rings coincide until drawn, so a wall triangle has no area to judge;
      // shifting the caps by +1 and -1 opens it up.
      glm::vec3 pa = a.position + glm::vec3(0, a.cap, 0), pb = b.position + glm::vec3(0, b.cap, 0),
                pc = c.position + glm::vec3(0, c.cap, 0);
      faceNormal = glm::cross(pb - pa, pc - pa);
    }
    // Swapping two corners reverses the face normal.
    if (glm::dot(faceNormal, a.normal + b.normal + c.normal) < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
  }
}

}  // namespace

MeshData BuildMesh(MeshKind kind) {
  MeshData m;
  switch (kind) {
    case MeshKind::Box: {
      const float h = 0.5f;
      AddQuad(m, {h, 0, 0}, {0, h, 0}, {0, 0, h}, {1, 0, 0});
      AddQuad(m, {-h, 0, 0}, {0, h, 0}, {0, 0, h}, {-1, 0, 0});
      AddQuad(m, {0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
      AddQuad(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, {0, -1, 0});
      AddQuad(m, {0, 0, h}, {h, 0, 0}, {0, h, 0}, {0, 0, 1});
      AddQuad(m, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
      break;
    }
    case MeshKind::Sphere: {
      for (int r = 0; r <= kRings; ++r) {
        // Latitude runs from 90 degrees at r = 0 through 0 at r = 6 to -90 at r = 12.
        AddRing(m, kPi / 2 - kPi * r / kRings, 0.5f, 0, 0, true);
      }
      JoinRings(m, 0, kRings + 1);
      break;
    }
    case MeshKind::Capsule: {
      // Upper cap from the pole to the equator, then the lower cap from the equator down; the two
      // equator rings, drawn apart, make the straight wall.
      for (int r = 0; r <= kRings / 2; ++r) AddRing(m, kPi / 2 - kPi * r / kRings, 1.0f, 0, 1.0f, true);
      // Starts at the equator again, giving 7 + 7 = kRings + 2 rings. The radius is 1, not 0.5,
      // because a capsule's shape already holds the radius.
      for (int r = kRings / 2; r <= kRings; ++r) AddRing(m, kPi / 2 - kPi * r / kRings, 1.0f, 0, -1.0f, true);
      JoinRings(m, 0, kRings + 2);
      break;
    }
    case MeshKind::Cylinder: {
      // The wall spans y -1 to 1 at radius 0.5, so the y scale is half the height while x and z
      // are diameters.
      AddRing(m, 0, 0.5f, 1.0f, 0, false);
      AddRing(m, 0, 0.5f, -1.0f, 0, false);
      JoinRings(m, 0, 2);
      AddDisc(m, 1.0f, 0.5f, {0, 1, 0});
      AddDisc(m, -1.0f, 0.5f, {0, -1, 0});
      break;
    }
    case MeshKind::Plane: {
      AddQuad(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});
      break;
    }
  }
  OrientOutward(m);
  return m;
}

}  // namespace rf
