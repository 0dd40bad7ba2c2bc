#pragma once
// On the main camera: follows the x of a target smoothly, closing the fraction "frame time"
// (at most 1) of the gap every frame.
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class CameraFollow : public Component {
  RF_COMPONENT(CameraFollow)
 public:
  Vec3 offset{0, 0, 0};  // added to the followed point; y and z move the camera without limit
  Ref<Object> cameraTarget;  // what the camera follows; the player's "Animated" child in a duel
  float smoothing = 2;       // declared for content; the follow rate does not read it

  static void Describe(TypeBuilder<CameraFollow>& t) {
    t.Field("offset", &CameraFollow::offset)
        .Field("cameraTarget", &CameraFollow::cameraTarget)
        .Field("smoothing", &CameraFollow::smoothing);
  }

  void OnFrame() override;
};

}  // namespace rf
