#include "services/CameraFollow.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Time.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraMath.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UiSystem.h"

namespace rf {

namespace {
// How far back the framing may pull the camera, metres.
constexpr float kMaxPullBack = 30;
constexpr int kSearchSteps = 18;
}  // namespace

void CameraFollow::Frame(Object* o) {
  if (!o) return;
  std::erase_if(framed, [](const Ref<Object>& r) { return !r; });
  for (const Ref<Object>& r : framed)
    if (r.Get() == o) return;
  framed.emplace_back(o);
}

UiRect CameraFollow::FreeArea() {
  UiSystem* ui = UiSystem::Find();
  if (!ui) return free_;
  const Vec2 screen = ui->ScreenSize();
  if (!freeKnown_) ui->Layout();
  float top = 0, left = 0, right = screen.x;
  for (const Ref<Object>& ref : keepClear) {
    const Object* o = ref.Get();
    const RectTransform* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!rt) continue;
    // A hidden widget (the controls during the level-complete screen) keeps the last measure,
    // so the picture does not jump while a panel is up.
    if (!o->ActiveInHierarchy() || !rt->LaidOutCanvas()) return free_;
    const UiRect r = rt->LaidOutRect();
    if (r.size.x <= 0 || r.size.y <= 0) return free_;
    const Vec2 c = r.Center();
    if (c.y < screen.y / 4)
      top = std::max(top, r.Max().y);
    else if (c.x < screen.x / 2)
      left = std::max(left, r.Max().x);
    else
      right = std::min(right, r.position.x);
  }
  if (right <= left || top >= screen.y) return free_;
  free_ = UiRect{{left, top}, {right - left, screen.y - top}};
  freeKnown_ = true;
  return free_;
}

bool CameraFollow::FramingPosition(Vec3& out) {
  const Camera* camera = object().GetComponent<Camera>();
  UiSystem* ui = UiSystem::Find();
  if (!camera || !ui) return false;
  const Vec2 screen = ui->ScreenSize();
  const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
  if (w <= 0 || h <= 0) return false;

  // Each framed object as a box in the fighters' plane: its feet to its bar, its width.
  Vec3 corners[16];
  size_t n = 0;
  float minX = 1e30f, maxX = -1e30f;
  for (const Ref<Object>& ref : framed) {
    const Object* o = ref.Get();
    if (!o || !o->ActiveInHierarchy() || n + 4 > std::size(corners)) continue;
    const Vec3 p = o->transform().Position();
    const Vec3 s = glm::abs(o->transform().LossyScale());
    const float hw = frameHalfWidth * s.x, up = frameTop * s.y;
    for (float dx : {-hw, hw})
      for (float dy : {0.0f, up}) corners[n++] = {p.x + dx, p.y + dy, p.z};
    minX = std::min(minX, p.x - hw);
    maxX = std::max(maxX, p.x + hw);
  }
  if (n == 0) return false;

  const UiRect free = FreeArea();
  if (free.size.x <= 0 || free.size.y <= 0) return false;
  CameraView view = camera->View();
  Vec3 back = -(view.rotation * Vec3{0, 0, 1});
  back.y = 0;
  if (glm::length(back) < 1e-4f) return false;
  back = glm::normalize(back);
  const Vec3 start{view.position.x, view.position.y, startZ_};
  const float focal = (static_cast<float>(h) / 2) / std::tan(glm::radians(view.fieldOfView) / 2);
  const float midX = (minX + maxX) / 2;
  const float freeCentre = free.Center().x;

  // The camera pulled back by k, moved across so the framed boxes sit in the middle of the
  // free part.
  auto at = [&](float k) {
    view.position = start + back * k;
    view.position.x = 0;
    const float depth = WorldToScreen(view, w, h, {midX, corners[0].y, corners[0].z}).z;
    view.position.x = midX - (freeCentre - static_cast<float>(w) / 2) * depth / focal;
    return view.position;
  };
  auto fits = [&](float k) {
    at(k);
    for (size_t i = 0; i < n; ++i) {
      const Vec3 s = WorldToScreen(view, w, h, corners[i]);
      if (s.z <= view.nearPlane || s.x < free.position.x || s.x > free.Max().x || s.y < free.position.y ||
          s.y > free.Max().y)
        return false;
    }
    return true;
  };
  float k = 0;
  if (!fits(0)) {
    float lo = 0, hi = kMaxPullBack;
    if (fits(hi)) {
      for (int i = 0; i < kSearchSteps; ++i) {
        const float mid = (lo + hi) / 2;
        (fits(mid) ? hi : lo) = mid;
      }
    }
    k = hi;
  }
  out = at(k);
  return true;
}

bool CameraFollow::GroundFramingPosition(Vec3& out) {
  const Camera* camera = object().GetComponent<Camera>();
  UiSystem* ui = UiSystem::Find();
  if (!camera || !ui) return false;
  const Vec2 screen = ui->ScreenSize();
  if (screen.x <= 0 || screen.y <= 0) return false;
  const UiRect free = FreeArea();
  if (free.size.x <= 0 || free.size.y <= 0) return false;
  const CameraView view = camera->View();
  const Vec3 right = view.rotation * Vec3{1, 0, 0};
  const Vec3 up = view.rotation * Vec3{0, 1, 0};
  const Vec3 forward = view.rotation * Vec3{0, 0, 1};
  Vec3 across{right.x, 0, right.z}, along{forward.x, 0, forward.z};
  if (glm::length(across) < 1e-4f) return false;
  across = glm::normalize(across);
  along = glm::length(along) < 1e-4f ? Vec3{0, 0, 0} : glm::normalize(along);

  // In the camera's own axes a point (x, y, z) lands at x / z × focal from the screen's centre,
  // so "inside the free part" bounds x / z (and y / z) from both sides. For a camera standing at
  // depth cz the bounds are linear in the camera's x and y, and they leave room for one only
  // while cz is small enough: the nearest depth that fits follows from four running extremes.
  const float focal = (screen.y / 2) / std::tan(glm::radians(view.fieldOfView) / 2);
  const float aL = (free.position.x - screen.x / 2) / focal, aR = (free.Max().x - screen.x / 2) / focal;
  const float bL = (screen.y / 2 - free.Max().y) / focal, bR = (screen.y / 2 - free.position.y) / focal;
  float minAx = 1e30f, maxBx = -1e30f, minAy = 1e30f, maxBy = -1e30f, nearest = 1e30f;
  float firstDepth = 0;
  bool any = false;
  Vec3 best{0, 0, 0};
  for (const Ref<Object>& ref : framed) {
    const Object* o = ref.Get();
    if (!o || !o->ActiveInHierarchy()) continue;
    const Vec3 p = o->transform().Position();
    const Vec3 s = glm::abs(o->transform().LossyScale());
    const float hw = frameHalfWidth * s.x, top = frameTop * s.y;
    float tminAx = minAx, tmaxBx = maxBx, tminAy = minAy, tmaxBy = maxBy, tnearest = nearest;
    // The object as an upright box on the ground, its width both across and along the view.
    for (float dx : {-hw, hw})
      for (float dz : {-hw, hw})
        for (float dy : {0.0f, top}) {
          const Vec3 c = p + across * dx + along * dz + Vec3{0, dy, 0};
          const float x = glm::dot(c, right), y = glm::dot(c, up), z = glm::dot(c, forward);
          tminAx = std::min(tminAx, x - aL * z);
          tmaxBx = std::max(tmaxBx, x - aR * z);
          tminAy = std::min(tminAy, y - bL * z);
          tmaxBy = std::max(tmaxBy, y - bR * z);
          tnearest = std::min(tnearest, z);
        }
    if (!any) firstDepth = glm::dot(p, forward);
    float cz = std::min({(tminAx - tmaxBx) / (aR - aL), (tminAy - tmaxBy) / (bR - bL),
                         tnearest - 2 * view.nearPlane, firstDepth - frameDistance});
    // A later object that would pull the camera back too far is left out, and so are those after it.
    if (any && cz < firstDepth - maxDistance) break;
    any = true;
    minAx = tminAx, maxBx = tmaxBx, minAy = tminAy, maxBy = tmaxBy, nearest = tnearest;
    // Centred between the bounds that the framed boxes set at that depth.
    const float cx = ((maxBx + aR * cz) + (minAx + aL * cz)) / 2;
    const float cy = ((maxBy + bR * cz) + (minAy + bL * cz)) / 2;
    best = right * cx + up * cy + forward * cz;
  }
  if (!any) return false;
  out = best;
  return true;
}

void CameraFollow::Shake(float amplitude, float seconds) {
  shakeAmplitude_ = amplitude;
  shakeSeconds_ = std::max(seconds, 1e-3f);
  shakeLeft_ = shakeSeconds_;
}

void CameraFollow::OnFrame() {
  Transform& self = transform();
  // The follow works on the camera's own place; the shake rides on top of it.
  self.SetPosition(self.Position() - shakeOffset_);
  shakeOffset_ = {0, 0, 0};
  Follow();
  if (shakeLeft_ > 0) {
    shakeLeft_ = std::max(0.0f, shakeLeft_ - Time::DeltaTime());
    // Two quick waves across and up, dying away: the same shake every time.
    const float k = shakeAmplitude_ * shakeLeft_ / shakeSeconds_;
    const float t = shakeLeft_ * 60;
    shakeOffset_ = {k * std::sin(t * 1.3f), k * std::sin(t * 1.7f + 1), 0};
    self.SetPosition(self.Position() + shakeOffset_);
  }
}

void CameraFollow::Follow() {
  Transform& self = transform();
  if (followGround) {
    Vec3 desired;
    if (GroundFramingPosition(desired)) {
      const Vec3 p = self.Position();
      const float t = framedOnce_ ? std::clamp(Time::DeltaTime() * smoothing, 0.0f, 1.0f) : 1.0f;
      framedOnce_ = true;
      self.SetPosition(p + (desired - p) * t);
    }
    return;
  }
  if (!framed.empty()) {
    if (!framedOnce_) startZ_ = self.Position().z;
    Vec3 desired;
    if (FramingPosition(desired)) {
      const Vec3 p = self.Position();
      const float t = framedOnce_ ? std::clamp(Time::DeltaTime() * smoothing, 0.0f, 1.0f) : 1.0f;
      framedOnce_ = true;
      self.SetPosition(p + (desired - p) * t);
      return;
    }
  }
  Object* target = cameraTarget.Get();
  if (!target) return;
  const Vec3 p = self.Position();
  const Vec3 x = target->transform().Position();
  // Only the target's x is followed; y and z start from the camera's own.
  const Vec3 desired{x.x + offset.x, p.y + offset.y, p.z + offset.z};
  const float t = std::clamp(Time::DeltaTime(), 0.0f, 1.0f);
  self.SetPosition(p + (desired - p) * t);
}

}  // namespace rf
