#pragma once
// An animation clip: keyframed local rotations of named bones (and local positions of the
// bones a clip moves, such as the skeleton's root), plus events at clip times. Authored as
//   {"record": "AnimationClip", "length": 0.8, "loop": false,
//    "rotations": {"Hips": [[0, 0, 0, 0], [0.4, 0, 30, 0]], "Arm.L": [[0, 0, 0, 0, 1]]},
//    "positions": {"Hips": [[0, 0, 1, 0], [0.4, 0.1, 1, 0]]},
//    "events": [{"time": 0.3, "function": "KickSpin"}]}
// A rotation key is [time, x, y, z] in Euler degrees or [time, x, y, z, w] as a quaternion; a
// position key is [time, x, y, z]. Keys of a track ascend in time. Before the first key a track
// holds the first value and after the last key the last value (a looping clip that should
// close smoothly repeats its first key at `length`).
#include <string>
#include <vector>

#include "runtime/core/Content.h"
#include "runtime/core/Math.h"
#include "runtime/core/Reflect.h"

namespace rf {

struct RotationKey {
  float time = 0;  // seconds from the clip's start
  Quat value{1, 0, 0, 0};
};
struct PositionKey {
  float time = 0;
  Vec3 value{0, 0, 0};
};
// The local rotation of one bone over the clip.
struct RotationTrack {
  std::string bone;  // a descendant's name, or a slash path below the animator's object
  std::vector<RotationKey> keys;
};
// The local position of one bone over the clip.
struct PositionTrack {
  std::string bone;
  std::vector<PositionKey> keys;
};

// A call made when playback passes `time`: the operation `function` of every component on the
// animator's object that has one (with `intParameter` when the operation takes an int).
struct AnimationEvent {
  RF_TYPE(AnimationEvent)
 public:
  float time = 0;
  std::string function;
  int intParameter = 0;
  static void Describe(TypeBuilder<AnimationEvent>& t) {
    t.Field("time", &AnimationEvent::time)
        .Field("function", &AnimationEvent::function)
        .Field("intParameter", &AnimationEvent::intParameter);
  }
};

template <>
struct Codec<std::vector<RotationTrack>> {
  static void Read(const Json& v, std::vector<RotationTrack>& out, LoadContext& ctx);
};
template <>
struct Codec<std::vector<PositionTrack>> {
  static void Read(const Json& v, std::vector<PositionTrack>& out, LoadContext& ctx);
};

class AnimationClip : public Record {
  RF_TYPE(AnimationClip)
 public:
  float length = 0;  // seconds; when not authored, the time of the last key
  bool loop = false;
  std::vector<RotationTrack> rotations;
  std::vector<PositionTrack> positions;
  std::vector<AnimationEvent> events;  // sorted by time after loading

  static void Describe(TypeBuilder<AnimationClip>& t) {
    t.Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("rotations", &AnimationClip::rotations)
        .Field("positions", &AnimationClip::positions)
        .Field("events", &AnimationClip::events);
  }

  // The track's value at a clip time, slerping between the two keys around it.
  static Quat Sample(const RotationTrack& track, float time);
  static Vec3 Sample(const PositionTrack& track, float time);

  // Checks key order and event times and fills in the length; fails through ctx.
  void Finish(LoadContext& ctx);
};

}  // namespace rf
