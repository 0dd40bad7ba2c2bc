/*
 * Fills a RenderFrame with a repeatable test scene: a grid of posed figures, floating bars above
 * them and a HUD padded with small markers. BuildCrowd works out each figure's joints with Stance,
 * and AddRagdoll turns them into capsules through CapsuleBetween. Bars and HUD then draw on one
 * shared widget count, so whatever is added earlier has first claim on it. The result depends only
 * on the options, including the time that drives the sway.
 */
#include "runtime/render/scenes/CrowdScene.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rf::scenes {

// Builds a right-handed frame with y along the segment and writes the size into its columns, for a
// capsule mesh taken to be 1 wide and 2 tall. From (0, 0, 0) to (0, 1, 0) with radius 0.1 the
// columns have lengths 0.2, 0.6 and 0.2, centred at y = 0.5.
MeshItem CapsuleBetween(const glm::vec3& a, const glm::vec3& b, float radius, const Color& color) {
  MeshItem m;
  m.mesh = MeshKind::Capsule;
  glm::vec3 axis = b - a;
  float length = glm::length(axis);
  // Coinciding end points have no direction, so up is used instead of dividing by zero; the
  // capsule then shrinks to a ball of the given radius.
  glm::vec3 y = length > 1e-6f ? axis / length : glm::vec3(0, 1, 0);
  // The helper must not be nearly parallel to y, or the cross product would vanish and normalising
  // it would give NaN.
  glm::vec3 helper = std::abs(y.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
  glm::vec3 z = glm::normalize(glm::cross(helper, y));
  glm::vec3 x = glm::cross(y, z);
  // The end points are the centres of the round caps, so the shape reaches one radius beyond each.
  const float halfHeight = length * 0.5f + radius;
  m.transform = glm::mat4(glm::vec4(x * 2.0f * radius, 0), glm::vec4(y * halfHeight, 0),
                          glm::vec4(z * 2.0f * radius, 0), glm::vec4((a + b) * 0.5f, 1));
  m.material.color = color;
  m.material.specular = 0.35f;
  return m;
}

namespace {

// Joint positions in world space. In the paired arrays index 0 is the side with the smaller z,
// nearer the camera.
struct Pose {
  glm::vec3 pelvis, chest, neck, head;
  glm::vec3 shoulder[2], elbow[2], hand[2];
  glm::vec3 hip[2], knee[2], foot[2];
};

// A guard stance facing +x (or -x when `facing` is -1), swaying with time.
Pose Stance(glm::vec3 base, float facing, float t) {
  Pose p;
  const float bob = 0.03f * std::sin(t * 3.0f);
  const float lean = 0.08f * facing;
  // Each joint is an offset from the one before it, so the bob applied here carries up through the
  // chest, head and arms.
  p.pelvis = base + glm::vec3(0, 0.95f + bob, 0);
  p.chest = p.pelvis + glm::vec3(lean, 0.42f, 0);
  p.neck = p.chest + glm::vec3(lean * 0.5f, 0.2f, 0);
  p.head = p.neck + glm::vec3(lean * 0.3f, 0.2f, 0);
  for (int s = 0; s < 2; ++s) {
    const float side = s == 0 ? -1.0f : 1.0f;  // -1 near the camera
    // Only the near arm punches: from 0 to 1 its forward reach, shoulder to hand, grows from 0.34
    // to 0.61.
    const float punch = s == 0 ? 0.5f + 0.5f * std::sin(t * 4.0f) : 0.0f;
    p.shoulder[s] = p.chest + glm::vec3(0, 0.05f, 0.2f * side);
    p.elbow[s] = p.shoulder[s] + glm::vec3(facing * (0.12f + 0.15f * punch), -0.22f + 0.15f * punch, 0.05f * side);
    p.hand[s] = p.elbow[s] + glm::vec3(facing * (0.22f + 0.12f * punch), 0.2f - 0.1f * punch, -0.08f * side);
    p.hip[s] = p.pelvis + glm::vec3(0, -0.05f, 0.11f * side);
    // The sign is opposite for the two legs, putting one ahead and one behind, and mirrors with
    // `facing`.
    const float stride = 0.18f * side * facing;
    p.knee[s] = p.hip[s] + glm::vec3(stride + 0.06f * facing, -0.42f, 0.02f * side);
    // Height comes from the ground, not the knee, so the feet stay planted while the body bobs.
    p.foot[s] = glm::vec3(p.knee[s].x + stride * 0.5f - 0.04f * facing, base.y + 0.08f, p.knee[s].z);
  }
  return p;
}

// Adds 15 capsules per figure: five for trunk and head, then five for each side.
void AddRagdoll(RenderFrame& frame, const Pose& p, const Color& body, const Color& limbs) {
  const Color skin = Rgba8(236, 200, 170);
  frame.AddMesh(CapsuleBetween(p.pelvis + glm::vec3(0, 0.02f, -0.08f), p.pelvis + glm::vec3(0, 0.02f, 0.08f), 0.13f,
                               limbs));
  frame.AddMesh(CapsuleBetween(p.pelvis + glm::vec3(0, 0.1f, 0), p.chest - glm::vec3(0, 0.12f, 0), 0.14f, body));
  frame.AddMesh(CapsuleBetween(p.chest - glm::vec3(0, 0.02f, 0.12f), p.chest + glm::vec3(0, -0.02f, 0.12f), 0.16f,
                               body));
  frame.AddMesh(CapsuleBetween(p.neck - glm::vec3(0, 0.05f, 0), p.neck + glm::vec3(0, 0.04f, 0), 0.06f, skin));
  frame.AddMesh(CapsuleBetween(p.head - glm::vec3(0, 0.04f, 0), p.head + glm::vec3(0, 0.05f, 0), 0.12f, skin));
  for (int s = 0; s < 2; ++s) {
    frame.AddMesh(CapsuleBetween(p.shoulder[s], p.elbow[s], 0.055f, body));
    frame.AddMesh(CapsuleBetween(p.elbow[s], p.hand[s], 0.048f, skin));
    // The fist carries on 0.04 along the forearm, which needs hand and elbow to be apart; the
    // offsets in Stance guarantee that.
    frame.AddMesh(CapsuleBetween(p.hand[s], p.hand[s] + glm::normalize(p.hand[s] - p.elbow[s]) * 0.04f, 0.06f,
                                 limbs));
    frame.AddMesh(CapsuleBetween(p.hip[s], p.knee[s], 0.075f, limbs));
    frame.AddMesh(CapsuleBetween(p.knee[s], p.foot[s], 0.06f, limbs));
  }
}

}  // namespace

// Clears the frame first, so anything the caller added before is lost. `o.widgets` caps rectangles
// and texts together, while `o.ragdolls` sets the figures.
void BuildCrowd(RenderFrame& frame, const CrowdOptions& o) {
  frame.Clear();
  frame.viewportWidth = o.width;
  frame.viewportHeight = o.height;
  frame.camera.position = glm::vec3(0.0f, 2.6f, -9.5f);
  // A positive turn about x tips the +z direction downwards, towards the crowd.
  frame.camera.rotation = glm::angleAxis(glm::radians(9.0f), glm::vec3(1, 0, 0));
  frame.camera.fieldOfView = 50.0f;
  frame.light.direction = glm::vec3(0.5f, -0.75f, 0.45f);
  frame.light.shadowDistance = 9.0f;
  frame.light.shadowRadius = 10.0f;

  const Color red = Rgba8(200, 54, 48), blue = Rgba8(44, 92, 190);
  const Color dark = Rgba8(52, 50, 58);
  const int perRow = 6;
  int made = 0;
  for (int i = 0; i < o.ragdolls; ++i) {
    // Six to a row, neighbours turned towards each other in pairs. Figure 8 is row 1, column 2, so
    // it stands at x = -1.1, z = 2.6 and faces +x.
    const int row = i / perRow, col = i % perRow;
    const float facing = (col % 2 == 0) ? 1.0f : -1.0f;
    const glm::vec3 base(-5.5f + col * 2.2f, 0.0f, row * 2.6f);
    Pose p = Stance(base, facing, o.time + i * 0.37f);
    AddRagdoll(frame, p, facing > 0 ? blue : red, dark);
    ++made;
  }

  // Floating bars: a dark back and a coloured fill above each head, facing the camera.
  int widgets = 0;
  const glm::quat facingCamera = frame.camera.rotation;
  // A bar costs two widgets and is added whole or not at all: a limit of 7 allows three bars and
  // leaves one for the HUD. The grid arithmetic must match the loop above, or bars drift off their
  // figures.
  for (int i = 0; i < o.ragdolls && widgets + 2 <= o.widgets; ++i) {
    const int row = i / perRow, col = i % perRow;
    const glm::vec3 above(-5.5f + col * 2.2f, 2.15f, row * 2.6f);
    // (50, 6) is half the 100 by 12 back, which centres the bar on the point.
    frame.BeginWorldCanvas(WorldCanvasMatrix(above, facingCamera, 0.008f, glm::vec2(50, 6)));
    RectItem back;
    back.size = {100, 12};
    back.color = Rgba8(20, 20, 24, 200);
    back.cornerRadius = 6;
    frame.AddRect(back);
    RectItem fill = back;
    fill.position = {2, 2};
    // Spreads the fills between 30% and just under 100% of the 96 that fit inside the 2-wide
    // border; figure 1 gets 96 * 0.559, about 53.7.
    fill.size = {96.0f * (0.3f + 0.7f * ((i * 37) % 100) / 100.0f), 8};
    fill.color = Rgba8(120, 230, 90);
    fill.gradient = true;
    fill.bottomColor = Rgba8(60, 170, 50);
    fill.cornerRadius = 4;
    frame.AddRect(fill);
    frame.EndWorldCanvas();
    widgets += 2;
  }

  // The HUD: health bars, level text, a joystick and four strike buttons, then small markers.
  const float w = static_cast<float>(o.width), h = static_cast<float>(o.height);
  auto rect = [&](glm::vec2 pos, glm::vec2 size, Color color, float radius) {
    // Once the limit is reached, later calls quietly do nothing, so the order of the calls below
    // decides what survives.
    if (widgets >= o.widgets) return;
    RectItem r;
    r.position = pos;
    r.size = size;
    r.color = color;
    r.cornerRadius = radius;
    frame.AddRect(r);
    ++widgets;
  };
  auto text = [&](glm::vec2 pos, glm::vec2 size, const char* s, float px, HAlign align) {
    if (widgets >= o.widgets) return;
    TextItem t;
    t.position = pos;
    t.size = size;
    t.font = o.font;
    t.fontSize = px;
    t.align = align;
    t.verticalAlign = VAlign::Middle;
    t.outline = 2.0f;
    t.shadowOffset = {0, 2};
    frame.AddText(t, s);
    ++widgets;
  };
  rect({24, 20}, {420, 34}, Rgba8(20, 20, 24, 210), 10);
  rect({28, 24}, {300, 26}, Rgba8(90, 210, 80), 8);
  rect({w - 444, 20}, {420, 34}, Rgba8(20, 20, 24, 210), 10);
  rect({w - 440 + 110, 24}, {306, 26}, Rgba8(230, 70, 60), 8);
  text({0, 14}, {w, 50}, "LEVEL 5", 40, HAlign::Center);
  text({24, 58}, {420, 30}, "PLAYER", 24, HAlign::Left);
  text({w - 444, 58}, {420, 30}, "BOSS FIGHT", 24, HAlign::Right);
  // A radius of half the side makes a circle; pad and knob share the centre (155, h - 155).
  rect({60, h - 250}, {190, 190}, Rgba8(255, 255, 255, 60), 95);
  rect({120, h - 190}, {70, 70}, Rgba8(255, 255, 255, 170), 35);
  const char* labels[4] = {"LP", "RP", "LK", "RK"};
  for (int b = 0; b < 4; ++b) {
    // Two by two, 150 apart across and 140 down: button 3 sits at (w - 180, h - 150).
    const glm::vec2 pos(w - 330 + (b % 2) * 150, h - 290 + (b / 2) * 140);
    rect(pos, {120, 120}, Rgba8(30, 30, 36, 170), 60);
    text(pos, {120, 120}, labels[b], 34, HAlign::Center);
  }
  text({w * 0.5f - 100, 70}, {200, 40}, "\xe2\x99\xa5 120 gems", 26, HAlign::Center);
  // Uses up what is left of the limit, in rows of 20 stacked upwards. Six figures and 50 widgets
  // leave 20 markers after 12 for bars and 18 for the HUD. The loop ends only because `rect`
  // raises `widgets` on every pass.
  for (int k = 0; widgets < o.widgets; ++k) {
    rect({w * 0.5f - 160 + (k % 20) * 16, h - 40 - (k / 20) * 16.0f}, {12, 12}, Rgba8(255, 210, 60, 220), 6);
  }
  (void)made;
}

}  // namespace rf::scenes
