/*
 * Queues coloured line segments in one shared list and later turns them into thin cylinder meshes.
 * Spheres and arrows are broken down into lines, so the finite check and the cap in Line cover
 * every segment queued. Queuing needs both flags set, and clearing either one empties the list.
 * DrawInto must run once per frame after the callers, since it drains what they queued.
 */
#include "runtime/render/Guides.h"

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "runtime/render/RenderFrame.h"

namespace rf {

namespace {

struct Segment {
  Vec3 from, to;
  Color color;
};

constexpr int kCircleSegments = 24;
constexpr float kThickness = 0.012f;  // m, the rods' width
constexpr size_t kMaxSegments = 1 << 16;  // a frame's cap, so a runaway caller cannot grow it forever

std::vector<Segment>& Pending() {
  static std::vector<Segment> segments;
  return segments;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Any unit vector at right angles to a unit vector d.
Vec3 Across(Vec3 d) {
  // The cross product shrinks towards zero when both vectors are nearly parallel, so a steep d is
  // crossed with X instead of Y.
  const Vec3 a = std::abs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  return glm::normalize(glm::cross(d, a));
}

}  // namespace

bool Guides::requested_ = false;
bool Guides::available_ = false;

bool Guides::Enabled() { return requested_ && available_; }
void Guides::SetEnabled(bool on) {
  requested_ = on;
  if (!on) Clear();
}
void Guides::SetAvailable(bool available) {
  available_ = available;
  if (!available) Clear();
}

void Guides::Line(Vec3 from, Vec3 to, Color color) {
  if (!Enabled() || !Finite(from) || !Finite(to)) return;
  auto& segments = Pending();
  // Once the list is full, further lines are dropped silently until the next Clear.
  if (segments.size() < kMaxSegments) segments.push_back({from, to, color});
}

void Guides::WireSphere(Vec3 center, float radius, Color color) {
  if (!Enabled()) return;
  const Vec3 axes[3][2] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}}};
  for (const auto& plane : axes) {
    Vec3 prev = center + plane[0] * radius;
    for (int s = 1; s <= kCircleSegments; ++s) {
      // Steps of 15 degrees; the last one reaches 360 and closes the circle, giving 72 lines per
      // sphere.
      const float a = 2 * float(M_PI) * float(s) / kCircleSegments;
      const Vec3 next = center + (plane[0] * std::cos(a) + plane[1] * std::sin(a)) * radius;
      Line(prev, next, color);
      prev = next;
    }
  }
}

void Guides::Arrow(Vec3 from, Vec3 direction, Color color, float headLength, float headAngle) {
  if (!Enabled()) return;
  const Vec3 tip = from + direction;
  Line(from, tip, color);
  const float len = glm::length(direction);
  // The negated test also catches a NaN length, which would fail every comparison.
  if (!(len > 1e-6f)) return;  // no direction: no head
  const Vec3 d = direction / len;
  const Vec3 side = Across(d), up = glm::cross(side, d);
  const float a = glm::radians(headAngle);
  // With the defaults, each head line runs about 0.235 m back from the tip and 0.086 m sideways.
  for (Vec3 spread : {side, -side, up, -up})
    Line(tip, tip + (-d * std::cos(a) + spread * std::sin(a)) * headLength, color);
}

void Guides::DrawInto(RenderFrame& frame) {
  for (const Segment& s : Pending()) {
    const Vec3 v = s.to - s.from;
    const float len = glm::length(v);
    if (!(len > 1e-6f)) continue;
    // The cylinder mesh is 1 m across and 2 m tall along Y, centred on its origin.
    const Quat turn = glm::rotation(Vec3(0, 1, 0), v / len);
    glm::mat4 m = glm::translate(glm::mat4(1.0f), (s.from + s.to) * 0.5f) * glm::mat4_cast(turn);
    // Half the length, because the mesh is 2 m tall: a 3 m line scales Y by 1.5.
    m = glm::scale(m, Vec3(kThickness, len * 0.5f, kThickness));
    Material material;
    material.color = s.color;
    material.specular = 0;
    material.emissive = 1;
    frame.AddMesh(MeshKind::Cylinder, m, material);
  }
  Clear();
}

void Guides::Clear() { Pending().clear(); }

int Guides::PendingLines() { return int(Pending().size()); }

}  // namespace rf
