#pragma once
// The animation controller on an object: holds the parameters of its controller asset, runs
// each layer's state machine in game time, poses the object's descendant bones by name and
// calls the operations named by clip events on the components of its own object. It also
// answers for the object of a humanoid bone through its bone map.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/anim/AnimatorController.h"
#include "runtime/anim/HumanBone.h"
#include "runtime/core/Component.h"
#include "runtime/core/Handle.h"
#include "runtime/core/Math.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Object;
class Transform;

// Where a layer stands in one of its states.
struct AnimatorStateInfo {
  bool valid = false;       // false: no such layer, or no next state outside a transition
  std::string_view name;    // the state's name (lives as long as the controller)
  float normalizedTime = 0; // passes played: 0.5 is half way through the first, 1.5 through the second
  float length = 0;         // seconds of one pass at the state's speed
  bool loop = false;
  bool IsName(std::string_view n) const { return valid && name == n; }
};

class Animator : public Component {
  RF_COMPONENT(Animator)
 public:
  std::shared_ptr<const AnimatorController> controller;  // none: the animator does nothing
  std::shared_ptr<const BoneMap> boneMap;                  // for BoneObject
  float speed = 1;                                         // multiplies game time

  static void Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller).Field("boneMap", &Animator::boneMap).Field("speed", &Animator::speed);
  }

  Animator();
  ~Animator() override;

  // Parameters by name. An unknown name, or a parameter of another kind, is logged once and
  // ignored (reads give false or 0). GetBool also reads whether a trigger is set.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  // Sets a trigger; it stays set until a transition that tests it fires, or ResetTrigger.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  // Blends from what the layer shows now into the named state over normalizedDuration of
  // that state's length, starting it at normalizedOffset of its length. An unknown state or
  // layer is logged and ignored.
  void CrossFade(std::string_view stateName, float normalizedDuration, int layer = 0, float normalizedOffset = 0);
  // Switches the layer to the named state at once, at a normalised time.
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);

  // The state a layer plays (the one it leaves, during a transition).
  AnimatorStateInfo CurrentState(int layer = 0) const;
  // The state a layer is blending into; not valid outside a transition.
  AnimatorStateInfo NextState(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  int LayerCount() const;

  // The object mapped to a humanoid bone by the bone map, or null when it is not mapped or
  // missing. Works from any moment, also before this component's own creation moment.
  Object* BoneObject(HumanBone bone) const;
  Transform* BoneTransform(HumanBone bone) const;

  // Advances every layer by dt game seconds (times `speed`), poses the bones and then calls
  // the events passed. OnFrame does this with the frame's game time. Event calls per state are
  // capped at 64 passes of its clip in one call.
  void Advance(float dt);
  // Finds the bones again (after the hierarchy changed) and takes their current local pose as
  // the rest pose that states without a track for them show.
  void Rebind();

  void OnFrame() override;

 private:
  struct Runtime;
  Runtime& R() const;
  int Param(std::string_view name, ParameterType kind, bool reading) const;
  void WarnOnce(const std::string& key, const std::string& line) const;

  mutable std::unique_ptr<Runtime> runtime_;
  mutable std::shared_ptr<const BoneMap> cachedMap_;  // the map boneCache_ was filled from
  mutable std::array<Ref<Object>, kHumanBoneCount> boneCache_;
};

}  // namespace rf
