#pragma once
// Keeps its object half a metre beside a character along x, at the height and depth of a target.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class FollowHeadTarget : public Component {
  RF_COMPONENT(FollowHeadTarget)
 public:
  Ref<Object> target;     // gives y and z
  Ref<Object> character;  // gives x (plus 0.5)

  static void Describe(TypeBuilder<FollowHeadTarget>& t) {
    t.Field("target", &FollowHeadTarget::target).Field("character", &FollowHeadTarget::character);
  }

  void OnFrame() override;
};

}  // namespace rf
