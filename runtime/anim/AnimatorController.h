#pragma once
// The animation controller asset: parameters, and per layer a set of states that play clips
// with transitions between them. Shared by every animator that uses it; never changed after
// loading. Authored as
//   {"record": "AnimatorController",
//    "parameters": {"moving": false, "speed": 1.0, "punchLeft": "trigger"},
//    "layers": [{"name": "Base", "defaultState": "Idle",
//      "states": [
//        {"name": "Idle", "clip": "Anim/Idle", "speed": 1,
//         "transitions": [{"to": "Walk", "duration": 0.15, "conditions": ["moving"]}]},
//        {"name": "Punch", "clip": "Anim/Punch",
//         "transitions": [{"to": "Idle", "duration": 0.1, "exitTime": 0.9}]}],
//      "anyState": [{"to": "Punch", "duration": 0.05, "conditions": ["punchLeft"]}]}]}
// A parameter's JSON value gives its kind and default: a boolean, a number, or "trigger".
// A condition is "name" (a bool is true or a trigger is set), "!name" (a bool is false),
// "name > 0.5" or "name < 0.5" (a float). A transition fires when all its conditions hold and,
// with an exit time, once the state's normalised time reaches it; `duration` is the blend in
// seconds and `offset` the normalised time the next state starts at.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/anim/AnimationClip.h"
#include "runtime/core/Content.h"
#include "runtime/core/Reflect.h"

namespace rf {

enum class ParameterType { Bool, Float, Trigger };

struct AnimatorParameter {
  std::string name;
  ParameterType type = ParameterType::Bool;
  float defaultValue = 0;  // bools and triggers: 0 or 1
};
template <>
struct Codec<std::vector<AnimatorParameter>> {
  static void Read(const Json& v, std::vector<AnimatorParameter>& out, LoadContext& ctx);
};

enum class ConditionMode { If, IfNot, Greater, Less };

struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
  int parameterIndex = -1;  // filled in when the controller loads
};
template <>
struct Codec<AnimatorCondition> {
  static void Read(const Json& v, AnimatorCondition& out, LoadContext& ctx);
};

struct AnimatorTransition {
  RF_TYPE(AnimatorTransition)
 public:
  std::string to;
  float duration = 0;   // seconds of blending
  float exitTime = -1;  // normalised time of the state it leaves; negative: none
  float offset = 0;     // normalised start time in the next state
  bool canTransitionToSelf = true;  // from-any-state transitions only
  std::vector<AnimatorCondition> conditions;
  int toIndex = -1;  // filled in when the controller loads

  bool HasExitTime() const { return exitTime >= 0; }
  static void Describe(TypeBuilder<AnimatorTransition>& t) {
    t.Field("to", &AnimatorTransition::to)
        .Field("duration", &AnimatorTransition::duration)
        .Field("exitTime", &AnimatorTransition::exitTime)
        .Field("offset", &AnimatorTransition::offset)
        .Field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf)
        .Field("conditions", &AnimatorTransition::conditions);
  }
};

struct AnimatorState {
  RF_TYPE(AnimatorState)
 public:
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // none: the state holds the rest pose
  float speed = 1;                            // playback rate, 0 or more
  std::vector<AnimatorTransition> transitions;

  // Seconds of clip per pass (1 for a state without a clip).
  float ClipLength() const { return clip ? clip->length : 1.0f; }
  bool Loops() const { return clip && clip->loop; }
  static void Describe(TypeBuilder<AnimatorState>& t) {
    t.Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("speed", &AnimatorState::speed)
        .Field("transitions", &AnimatorState::transitions);
  }
};

struct AnimatorLayer {
  RF_TYPE(AnimatorLayer)
 public:
  std::string name;
  float weight = 1;  // how much the layer overrides the ones below, on the bones it animates
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyState;
  int defaultIndex = 0;  // filled in when the controller loads

  // The state's index, or -1.
  int FindState(std::string_view stateName) const;
  static void Describe(TypeBuilder<AnimatorLayer>& t) {
    t.Field("name", &AnimatorLayer::name)
        .Field("weight", &AnimatorLayer::weight)
        .Field("defaultState", &AnimatorLayer::defaultState)
        .Field("states", &AnimatorLayer::states)
        .Field("anyState", &AnimatorLayer::anyState);
  }
};

class AnimatorController : public Record {
  RF_TYPE(AnimatorController)
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  // The parameter's index, or -1.
  int FindParameter(std::string_view name) const;
  static void Describe(TypeBuilder<AnimatorController>& t) {
    t.Field("parameters", &AnimatorController::parameters).Field("layers", &AnimatorController::layers);
  }
  // Resolves state and parameter names and checks the graph; fails through ctx.
  void Finish(LoadContext& ctx);
};

}  // namespace rf
