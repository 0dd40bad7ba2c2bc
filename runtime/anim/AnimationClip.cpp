/*
 * Reads a clip's tracks from JSON, checks and completes the clip, and samples its tracks at a
 * given time. The two codecs share ReadTracks, which turns every key into a time and a value;
 * Finish runs once all fields are read. Both Sample functions find the keys around a time with
 * SegmentAfter and blend between them, so they need tracks that are not empty and whose key times
 * ascend.
 */
#include "runtime/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace rf {
namespace {

// The index stays on the path while the number is read, so a fault is reported at that number. The
// caller must have checked the key's size first.
float KeyNumber(const Json& v, size_t i, LoadContext& ctx) {
  ctx.Push(i);
  const float f = detail::ReadFloat(v[i], ctx);
  ctx.Pop();
  return f;
}

// Reads {"Bone": [[t, ...], ...], ...} with one reader per key.
template <class Track, class ReadKey>
void ReadTracks(const Json& v, std::vector<Track>& out, LoadContext& ctx, ReadKey readKey) {
  if (!v.is_object()) detail::TypeFail(ctx, "an object of bone names to key lists", v);
  out.clear();
  for (const auto& [bone, keys] : v.items()) {
    ctx.Push(bone);
    if (bone.empty()) ctx.Fail("the bone name is empty");
    // An empty list is refused because Sample takes front() and back() without testing for keys.
    if (!keys.is_array() || keys.empty()) detail::TypeFail(ctx, "a list of keys", keys);
    Track t;
    t.bone = bone;
    for (size_t i = 0; i < keys.size(); ++i) {
      ctx.Push(i);
      t.keys.push_back(readKey(keys[i], ctx));
      ctx.Pop();
    }
    out.push_back(std::move(t));
    ctx.Pop();
  }
}

// Returns 0 before the first key and keys.size() from the last key on. A key exactly at the time
// counts as passed: with keys at 0, 0.4 and 0.8, time 0.4 gives 2.
template <class Keys>
size_t SegmentAfter(const Keys& keys, float time) {
  // The first key later than `time`; keys are few, but clips are sampled every frame.
  return static_cast<size_t>(
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const auto& k) { return t < k.time; }) -
      keys.begin());
}

}  // namespace

void Codec<std::vector<RotationTrack>>::Read(const Json& v, std::vector<RotationTrack>& out, LoadContext& ctx) {
  ReadTracks(v, out, ctx, [](const Json& k, LoadContext& c) {
    if (!k.is_array() || (k.size() != 4 && k.size() != 5))
      detail::TypeFail(c, "a key [time, x, y, z] in degrees or [time, x, y, z, w]", k);
    RotationKey key;
    key.time = KeyNumber(k, 0, c);
    if (k.size() == 4) {
      key.value = EulerDegrees({KeyNumber(k, 1, c), KeyNumber(k, 2, c), KeyNumber(k, 3, c)});
    } else {
      // The constructor takes w first, while the key stores it last. Normalizing below means keys
      // need not have unit length.
      const Quat q(KeyNumber(k, 4, c), KeyNumber(k, 1, c), KeyNumber(k, 2, c), KeyNumber(k, 3, c));
      if (glm::length(q) < 1e-6f) c.Fail("a rotation quaternion cannot be zero");
      key.value = glm::normalize(q);
    }
    return key;
  });
}

void Codec<std::vector<PositionTrack>>::Read(const Json& v, std::vector<PositionTrack>& out, LoadContext& ctx) {
  ReadTracks(v, out, ctx, [](const Json& k, LoadContext& c) {
    if (!k.is_array() || k.size() != 4) detail::TypeFail(c, "a key [time, x, y, z]", k);
    return PositionKey{KeyNumber(k, 0, c), {KeyNumber(k, 1, c), KeyNumber(k, 2, c), KeyNumber(k, 3, c)}};
  });
}

Quat AnimationClip::Sample(const RotationTrack& track, float time) {
  const auto& keys = track.keys;
  const size_t i = SegmentAfter(keys, time);
  if (i == 0) return keys.front().value;
  if (i == keys.size()) return keys.back().value;
  const RotationKey& a = keys[i - 1];
  const RotationKey& b = keys[i];
  // Finish made the times strictly ascending, so the divisor is above 0. Between keys at 0 and
  // 0.4, time 0.1 gives 0.25.
  const float u = (time - a.time) / (b.time - a.time);
  return glm::slerp(a.value, b.value, u);  // takes the shorter way round
}

Vec3 AnimationClip::Sample(const PositionTrack& track, float time) {
  const auto& keys = track.keys;
  const size_t i = SegmentAfter(keys, time);
  if (i == 0) return keys.front().value;
  if (i == keys.size()) return keys.back().value;
  const PositionKey& a = keys[i - 1];
  const PositionKey& b = keys[i];
  return glm::mix(a.value, b.value, (time - a.time) / (b.time - a.time));
}

// The order matters: the keys yield the last time, which fills in or checks the length, which in
// turn bounds the events.
void AnimationClip::Finish(LoadContext& ctx) {
  float last = 0;
  auto checkKeys = [&](const char* field, const std::string& bone, const auto& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
      const float t = keys[i].time;
      if (t < 0 || (i > 0 && t <= keys[i - 1].time)) {
        // The closing "0" points at the time, the first number of the key.
        ctx.SetSegments({field, bone, std::to_string(i), "0"});
        ctx.Fail(t < 0 ? "a key time cannot be negative" : "key times must ascend");
      }
      last = std::max(last, t);
    }
  };
  for (const auto& t : rotations) checkKeys("rotations", t.bone, t.keys);
  for (const auto& t : positions) checkKeys("positions", t.bone, t.keys);
  if (length < 0 || !std::isfinite(length)) {
    ctx.SetSegments({"length"});
    ctx.Fail("the length must be a positive number of seconds");
  }
  if (length == 0) length = last;
  if (length <= 0) {
    ctx.SetSegments({"length"});
    ctx.Fail("a clip whose keys all lie at 0 needs a length above 0");
  }
  if (length < last) {
    ctx.SetSegments({"length"});
    ctx.Fail("the length is shorter than the last key (" + std::to_string(last) + " s)");
  }
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].time < 0 || events[i].time > length || !std::isfinite(events[i].time)) {
      ctx.SetSegments({"events", std::to_string(i), "time"});
      ctx.Fail("an event time must lie within the clip");
    }
    if (events[i].function.empty()) {
      ctx.SetSegments({"events", std::to_string(i), "function"});
      ctx.Fail("an event needs the name of an operation");
    }
  }
  // Animator stops its event scan at the first later time, so it needs this order; events at equal
  // times keep their authored order. Sorting after the checks keeps the reported indices equal to
  // the authored ones.
  std::stable_sort(events.begin(), events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

}  // namespace rf
