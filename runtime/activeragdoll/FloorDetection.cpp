#include "runtime/activeragdoll/FloorDetection.h"

#include "runtime/core/Layers.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"

namespace rf {

namespace {
constexpr float kLift = 0.1f;
}  // namespace

void FloorDetection::Describe(TypeBuilder<FloorDetection>& t) {
  t.Field("feet", &FloorDetection::feet)
      .Field("rayLength", &FloorDetection::rayLength, Range{0, 10})
      .Field("changeDelay", &FloorDetection::changeDelay, Range{0, 10})
      .Field("characterLayer", &FloorDetection::characterLayer);
}

void FloorDetection::OnStart() {
  const int layer = LayerFromName(characterLayer);
  if (layer < 0 && !characterLayer.empty())
    Log("FloorDetection on '" + object().name + "': no layer named '" + characterLayer + "'; the rays see every layer");
  mask_ = layer < 0 ? kAllLayers : ~(1u << layer);
  listeners_.clear();
  for (const auto& c : object().Components())
    if (dynamic_cast<FloorListener*>(c.get())) listeners_.emplace_back(c.get());
}

void FloorDetection::OnFixedStep() {
  bool floor = false;
  for (const Ref<Object>& foot : feet) {
    const Object* f = foot.Get();
    if (!f) continue;
    const Rigidbody* body = f->GetComponent<Rigidbody>();
    // From a little above the foot, so a foot pressed into the floor still finds it.
    const Vec3 from = (body ? body->WorldCenterOfMass() : f->transform().Position()) + Vec3(0, kLift, 0);
    if (Physics::Raycast(from, Vec3(0, -1, 0), rayLength + kLift, mask_)) {
      floor = true;
      break;
    }
  }
  if (floor == onFloor_) {
    differentFor_ = 0;
    return;
  }
  differentFor_ += Time::FixedDeltaTime();
  if (differentFor_ + 1e-6f < changeDelay) return;
  onFloor_ = floor;
  differentFor_ = 0;
  for (const Ref<Component>& c : listeners_)
    if (auto* l = dynamic_cast<FloorListener*>(c.Get())) l->ProcessFloorChanged(floor);
}

}  // namespace rf
