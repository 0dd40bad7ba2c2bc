#pragma once
// Keeps its object on another object's position, offset in world space: a fighter's body
// anchor rides along with the animated body, so whatever reads the anchor (spawn points,
// distance keeping) sees where the fighter is. With a kinematic rigid body on its object the
// anchor's collider moves with it through the simulation.
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class BodyAnchor : public Component {
  RF_COMPONENT(BodyAnchor)
 public:
  Ref<Object> target;  // the object followed; none: the anchor stays put
  Vec3 offset{0, 0, 0};  // metres from the target's position, in world axes

  static void Describe(TypeBuilder<BodyAnchor>& t) {
    t.Field("target", &BodyAnchor::target).Field("offset", &BodyAnchor::offset);
  }

  // Moves onto the target now.
  void Follow();
  void OnStart() override { Follow(); }
  // Before physics advances, so its collider moves with the step.
  void OnFixedStep() override { Follow(); }
  // After the step moved the target, for readers in this frame.
  void OnFrame() override { Follow(); }
};

}  // namespace rf
