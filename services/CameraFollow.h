#pragma once
// On the main camera: follows the x of a target smoothly, closing the fraction "frame time"
// (at most 1) of the gap every frame.
//
// With objects to frame (the duel's two fighters), it frames them instead: it keeps each one,
// from its feet to `frameTop` above them (its bar) and `frameHalfWidth` to either side, in the
// free part of the screen, the part that the `keepClear` widgets leave. It centres them across
// that part and pulls back (never closer than it started) until all of them fit, at its own
// height and turn, closing the fraction "frame time × smoothing" of the gap every frame.
//
// With `followGround` set (the rumble), it moves across the ground and up and down instead, at
// its own turn: it centres the framed objects in the free part both ways, `frameDistance` along
// its view from the first of them, pulled back as far as they need. The first is always framed;
// the later ones drop out from the end of the list while they would pull it back past
// `maxDistance`.
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/ui/UiRect.h"

namespace rf {

class CameraFollow : public Component {
  RF_COMPONENT(CameraFollow)
 public:
  Vec3 offset{0, 0, 0};  // added to the followed point; y and z move the camera without limit
  Ref<Object> cameraTarget;  // what the camera follows; the player's "Animated" child in a duel
  float smoothing = 2;       // framing: the fraction of the gap closed per second of game time
  std::vector<Ref<Object>> framed;    // kept in the free part of the screen; set at run time
  float frameTop = 2.0f;              // metres above a framed object's origin, times its scale
  float frameHalfWidth = 0.45f;       // metres to either side of it, times its scale
  // Widgets the framed objects stay clear of: one in the top quarter of the screen bounds the
  // free part from above, one on the left half from the left, any other from the right.
  std::vector<Ref<Object>> keepClear;
  bool followGround = false;  // frame across the ground (x and z), not along the duel's line
  float frameDistance = 6;    // followGround: metres along the view from the first framed, at least
  float maxDistance = 14;     // followGround: metres it may pull back to fit the later framed ones

  static void Describe(TypeBuilder<CameraFollow>& t) {
    t.Field("offset", &CameraFollow::offset)
        .Field("cameraTarget", &CameraFollow::cameraTarget)
        .Field("smoothing", &CameraFollow::smoothing)
        .Field("framed", &CameraFollow::framed)
        .Field("frameTop", &CameraFollow::frameTop)
        .Field("frameHalfWidth", &CameraFollow::frameHalfWidth)
        .Field("keepClear", &CameraFollow::keepClear)
        .Field("followGround", &CameraFollow::followGround)
        .Field("frameDistance", &CameraFollow::frameDistance)
        .Field("maxDistance", &CameraFollow::maxDistance);
  }

  // Adds an object to frame (once); a destroyed one drops out by itself.
  void Frame(Object* o);
  // The free part of the screen, in screen pixels (top-left origin), as last measured.
  UiRect FreeArea();
  // A short shake of `amplitude` metres that dies away over `seconds` of game time.
  void Shake(float amplitude, float seconds);

  void OnFrame() override;

 private:
  // This frame's move: the framing, or the follow of the target's x.
  void Follow();
  // The camera position that frames every live framed object, from the camera as it stands.
  bool FramingPosition(Vec3& out);
  // The followGround position: the framed objects centred in the free part, at the camera's turn.
  bool GroundFramingPosition(Vec3& out);

  float shakeAmplitude_ = 0;
  float shakeSeconds_ = 0;
  float shakeLeft_ = 0;     // game seconds of shake left
  Vec3 shakeOffset_{0, 0, 0};  // the shake's part of the position, taken off before each frame's move
  bool framedOnce_ = false;  // the first framing puts the camera in place at once
  float startZ_ = 0;         // the camera's z when framing began: it never comes closer
  UiRect free_{};            // the free part, kept while the widgets are hidden
  bool freeKnown_ = false;
};

}  // namespace rf
