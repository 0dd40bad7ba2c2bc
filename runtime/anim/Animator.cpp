/*
 * Plays a controller's layered state machines and writes the resulting local rotations and
 * positions onto bones below the animator's object. On a frame, Advance steps the playheads of
 * each layer and collects the events they pass, lets CheckTransitions start a cut or a blend, has
 * Evaluate turn the playheads into a pose, then merges the layers, writes the bones and only then
 * calls the events. All of this works on one Runtime, which R() builds on first use and again when
 * the controller changes. Bind must run before sampling, because tracks and poses are addressed by
 * binding index.
 */
#include "runtime/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"

namespace rf {
namespace {

// Bounds the event windows Step walks when one advance spans very many passes of a short looping
// clip.
constexpr long long kMaxPassesPerAdvance = 64;

// Where a layer is in one state: clip seconds since the state's start, offset included.
struct Playhead {
  int state = -1;
  // Not wrapped at the clip's end: it keeps growing over the passes, so exit times above 1 and
  // pass counts can be derived from it.
  double time = 0;
  double prevTime = 0;  // before the last advance, for exit times
  bool fresh = false;   // just entered: an event exactly at `time` still fires
};

// Binding indices of one state's tracks (-1: the bone is missing).
struct StateTracks {
  std::vector<int> rot, pos;
};

// Local values per binding, with how much the layer's states animate each (0..1): a layer
// above the first overrides a bone only as far as its playing states animate it.
struct Pose {
  std::vector<Quat> rot;
  std::vector<Vec3> pos;
  // Blended along with the values, so a bone that only the entered state animates rises from 0 to
  // 1 during the blend.
  std::vector<float> rotCover, posCover;
  void Resize(size_t n) {
    rot.assign(n, Quat(1, 0, 0, 0));
    pos.assign(n, Vec3(0));
    rotCover.assign(n, 0);
    posCover.assign(n, 0);
  }
};

// Without a transition only `current` plays. During one, `next` is the state being entered, and
// `duration` is above 0 because Begin turns anything else into a cut. `fromSnapshot` is set only
// while `inTransition` is.
struct LayerRun {
  Playhead current, next;
  bool inTransition = false;
  bool fromSnapshot = false;  // the blend starts from a frozen pose (an interrupted blend)
  float elapsed = 0, duration = 0;
  std::vector<StateTracks> states;
  Pose out;      // what the layer shows
  Pose from;     // the state being left, or the frozen pose
  Pose scratch;  // the state being entered
};

// One bone name used by the controller's clips, shared by all layers and states. The rest values
// are what the bone shows where the playing state has no track for it.
struct Binding {
  std::string name;
  Ref<Object> object;
  Quat restRot{1, 0, 0, 0};
  Vec3 restPos{0, 0, 0};
  bool rotates = false, moves = false;
};

// A looping state wraps, so 2.0 s in a 0.8 s clip gives 0.4. fmod keeps the sign of its input,
// hence the correction that turns -0.2 into 0.6. Other states hold their first or last pose.
double ClipTime(const AnimatorState& s, double time) {
  const double len = s.ClipLength();
  if (s.Loops()) {
    const double m = std::fmod(time, len);
    return m < 0 ? m + len : m;
  }
  return std::clamp(time, 0.0, len);
}

// Seconds one pass takes at the state's speed. A speed of 0 would give no finite time, so the
// plain clip length stands in.
float PassLength(const AnimatorState& s) { return s.speed > 0 ? s.ClipLength() / s.speed : s.ClipLength(); }

// The first descendant (depth first) with this name, or the object at a slash path.
Object* FindBone(Object& root, const std::string& name) {
  if (name.find('/') != std::string::npos) return root.FindChild(name);
  // The root itself is never a match, only what lies below it.
  for (size_t i = 0; i < root.ChildCount(); ++i) {
    Object* c = root.GetChild(i);
    if (c->name == name) return c;
    if (Object* d = FindBone(*c, name)) return d;
  }
  return nullptr;
}

}  // namespace

struct Animator::Runtime {
  std::shared_ptr<const AnimatorController> controller;
  // One float per controller parameter, at the same index. Bools and triggers use 1 for set and 0
  // for clear.
  std::vector<float> params;
  std::vector<LayerRun> layers;
  std::vector<Binding> bindings;
  Pose final;
  // Points into the clips' own event lists, so the controller that holds the clips must stay alive
  // until the calls are made.
  std::vector<const AnimationEvent*> events;
  std::unordered_set<std::string> warned;

  void Bind(Object& self, const Animator& a);
  void Sample(const AnimatorLayer& layer, const LayerRun& L, const Playhead& p, Pose& pose) const;
  void Step(const AnimatorState& s, Playhead& p, double dt);
  bool ExitReached(const AnimatorState& s, const Playhead& p, float exitTime) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  void Fire(const AnimatorLayer& layer, LayerRun& L, const AnimatorTransition& t);
  void Begin(LayerRun& L, int state, double offsetTime, float duration);
  void CheckTransitions(const AnimatorLayer& layer, LayerRun& L);
  void Evaluate(const AnimatorLayer& layer, LayerRun& L);
};

// Gives each distinct bone name one index and lists, per state, the index for every track. Rest
// values are read from the bones as they stand now, so they must not be in an animated pose.
// Layers are rebuilt from scratch, which loses their playheads; R() and Rebind set those again
// afterwards. Parameters are left alone.
void Animator::Runtime::Bind(Object& self, const Animator& a) {
  bindings.clear();
  auto binding = [&](const std::string& name) {
    for (size_t i = 0; i < bindings.size(); ++i)
      if (bindings[i].name == name) return static_cast<int>(i);
    Binding b;
    b.name = name;
    Object* o = FindBone(self, name);
    if (o) {
      b.object = o;
      b.restRot = o->transform().localRotation;
      b.restPos = o->transform().localPosition;
    } else {
      a.WarnOnce("bone:" + name, "Animator on \"" + self.name + "\": no bone \"" + name + "\" below it");
    }
    // A missing bone is kept as well, so later tracks of that name find this entry instead of
    // searching the hierarchy again.
    bindings.push_back(std::move(b));
    return static_cast<int>(bindings.size() - 1);
  };
  layers.assign(controller ? controller->layers.size() : 0, LayerRun{});
  for (size_t li = 0; li < layers.size(); ++li) {
    const AnimatorLayer& layer = controller->layers[li];
    LayerRun& L = layers[li];
    L.states.resize(layer.states.size());
    for (size_t si = 0; si < layer.states.size(); ++si) {
      const auto& clip = layer.states[si].clip;
      // The track lists stay empty for a state without a clip; Sample returns before it would
      // index them.
      if (!clip) continue;
      for (const auto& t : clip->rotations) {
        const int b = binding(t.bone);
        // An entry is added even for a missing bone, because Sample pairs this list with the
        // clip's tracks by position.
        L.states[si].rot.push_back(bindings[b].object ? b : -1);
        // Set if any state has such a track. The bone is then written every frame, and so returns
        // to rest in states that do not animate it.
        bindings[b].rotates = true;
      }
      for (const auto& t : clip->positions) {
        const int b = binding(t.bone);
        L.states[si].pos.push_back(bindings[b].object ? b : -1);
        bindings[b].moves = true;
      }
    }
  }
  Pose rest;
  rest.Resize(bindings.size());
  for (size_t i = 0; i < bindings.size(); ++i) {
    rest.rot[i] = bindings[i].restRot;
    rest.pos[i] = bindings[i].restPos;
  }
  // Sizes the poses to the bindings, since Sample and Evaluate write by index without resizing.
  for (LayerRun& L : layers) L.out = L.from = L.scratch = rest;
  final = rest;
}

// Starts from rest with no cover, then overlays the tracks of the playhead's state. Nothing of the
// pose's previous content survives, so the buffers can be reused each frame.
void Animator::Runtime::Sample(const AnimatorLayer& layer, const LayerRun& L, const Playhead& p, Pose& pose) const {
  for (size_t i = 0; i < bindings.size(); ++i) {
    pose.rot[i] = bindings[i].restRot;
    pose.pos[i] = bindings[i].restPos;
    pose.rotCover[i] = pose.posCover[i] = 0;
  }
  const AnimatorState& s = layer.states[p.state];
  if (!s.clip) return;
  const float t = static_cast<float>(ClipTime(s, p.time));
  const StateTracks& tracks = L.states[p.state];
  for (size_t k = 0; k < s.clip->rotations.size(); ++k)
    if (const int b = tracks.rot[k]; b >= 0) {
      pose.rot[b] = AnimationClip::Sample(s.clip->rotations[k], t);
      pose.rotCover[b] = 1;
    }
  for (size_t k = 0; k < s.clip->positions.size(); ++k)
    if (const int b = tracks.pos[k]; b >= 0) {
      pose.pos[b] = AnimationClip::Sample(s.clip->positions[k], t);
      pose.posCover[b] = 1;
    }
}

// Moves a playhead and collects the events it passes. A window leaves out its start and includes
// its end, so an event on the border of two frames fires once. Only a freshly entered state
// includes its start, or an event at 0 would be lost.
void Animator::Runtime::Step(const AnimatorState& s, Playhead& p, double dt) {
  const double from = p.time;
  p.prevTime = from;
  p.time = from + dt * s.speed;
  const bool inclusive = p.fresh;
  p.fresh = false;
  if (!s.clip || s.clip->events.empty()) return;
  const auto& evs = s.clip->events;
  const double len = s.clip->length;
  auto collect = [&](double lo, double hi, bool fromIncluded) {
    for (const AnimationEvent& e : evs) {
      if (e.time > hi) break;  // sorted by time
      if (e.time > lo || (fromIncluded && e.time >= lo)) events.push_back(&e);
    }
  };
  if (!s.clip->loop) {
    // Both ends are capped at the length, so once the clip has ended the window is empty and its
    // last event does not repeat.
    collect(std::min(from, len), std::min(p.time, len), inclusive);
    return;
  }
  // One window per pass of the clip that this advance touches; later passes include their 0.
  long long k0 = static_cast<long long>(std::floor(from / len));
  const long long k1 = static_cast<long long>(std::floor(p.time / len));
  double start = from;
  bool firstIncluded = inclusive;
  if (k1 - k0 >= kMaxPassesPerAdvance) {
    // Only the latest passes are kept. Moving from pass 0 to pass 100 walks passes 37 to 100, and
    // the first of them counts as whole, with its start included.
    k0 = k1 - (kMaxPassesPerAdvance - 1);
    start = static_cast<double>(k0) * len;
    firstIncluded = true;
  }
  for (long long k = k0; k <= k1; ++k) {
    const double base = static_cast<double>(k) * len;
    const double lo = k == k0 ? std::clamp(start - base, 0.0, len) : 0.0;
    const double hi = k == k1 ? std::clamp(p.time - base, 0.0, len) : len;
    collect(lo, hi, k == k0 ? firstIncluded : true);
  }
}

// Times are compared in clip lengths. A state that does not loop stays past its exit point, so
// conditions may come true later. A looping one reports it only in the advance that crosses the
// point: with exit 0.75, going from 1.7 to 1.8 lifts the floor from 0 to 1, while 1.8 to 1.9 does
// not.
bool Animator::Runtime::ExitReached(const AnimatorState& s, const Playhead& p, float exitTime) const {
  const double len = s.ClipLength();
  const double n0 = p.prevTime / len, n1 = p.time / len, e = exitTime;
  if (!s.Loops()) return n1 >= e;
  // A looping state may leave each time it passes the exit point (every pass for e < 1).
  if (e < 1) return n1 >= e && std::floor(n1 - e) > std::floor(n0 - e);
  return n0 < e && e <= n1;
}

// All conditions must hold, so a transition without conditions passes and depends on its exit time
// alone.
bool Animator::Runtime::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const float v = params[c.parameterIndex];
    switch (c.mode) {
      case ConditionMode::If:
        if (v == 0) return false;
        break;
      case ConditionMode::IfNot:
        if (v != 0) return false;
        break;
      case ConditionMode::Greater:
        if (!(v > c.threshold)) return false;
        break;
      case ConditionMode::Less:
        if (!(v < c.threshold)) return false;
        break;
    }
  }
  return true;
}

// Starts a state at an offset in clip seconds, by a cut or a blend. No pose is computed here; the
// change shows at the next Evaluate. A cut also drops any blend in progress.
void Animator::Runtime::Begin(LayerRun& L, int state, double offsetTime, float duration) {
  Playhead p;
  p.state = state;
  p.time = p.prevTime = offsetTime;
  p.fresh = true;
  if (duration <= 0) {
    L.current = p;
    L.inTransition = L.fromSnapshot = false;
    return;
  }
  if (L.inTransition) {
    // Interrupting a blend: freeze what is shown and blend from that.
    L.from = L.out;
    L.fromSnapshot = true;
    // The state that was being entered now counts as the current one, though the picture comes
    // from the frozen pose.
    L.current = L.next;
  }
  L.next = p;
  L.elapsed = 0;
  L.duration = duration;
  L.inTransition = true;
}

// Triggers are used up only by the transition that is taken. Layers share the parameters and run
// in order, so a trigger consumed on one layer is already clear for the layers after it. The
// offset is a fraction of the entered state's clip, the duration is in seconds.
void Animator::Runtime::Fire(const AnimatorLayer& layer, LayerRun& L, const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions)
    if (controller->parameters[c.parameterIndex].type == ParameterType::Trigger) params[c.parameterIndex] = 0;
  Begin(L, t.toIndex, t.offset * layer.states[t.toIndex].ClipLength(), t.duration);
}

// Starts at most one transition per call, the first in list order that qualifies, with those from
// any state ahead of the state's own. During a blend the state being entered counts as the playing
// one.
void Animator::Runtime::CheckTransitions(const AnimatorLayer& layer, LayerRun& L) {
  const Playhead& playing = L.inTransition ? L.next : L.current;
  const AnimatorState& playingState = layer.states[playing.state];
  for (const AnimatorTransition& t : layer.anyState) {
    if (!t.canTransitionToSelf && t.toIndex == playing.state) continue;
    if (t.HasExitTime() && !ExitReached(playingState, playing, t.exitTime)) continue;
    if (!ConditionsHold(t)) continue;
    Fire(layer, L, t);
    return;
  }
  // A blend in progress is only interrupted from any state.
  if (L.inTransition) return;
  for (const AnimatorTransition& t : playingState.transitions) {
    if (t.HasExitTime() && !ExitReached(playingState, L.current, t.exitTime)) continue;
    if (!ConditionsHold(t)) continue;
    Fire(layer, L, t);
    return;
  }
}

// Leaves the layer's picture in `out`, which Begin may later freeze, so it must hold the shown
// pose after every advance.
void Animator::Runtime::Evaluate(const AnimatorLayer& layer, LayerRun& L) {
  if (!L.inTransition) {
    Sample(layer, L, L.current, L.out);
    return;
  }
  if (!L.fromSnapshot) Sample(layer, L, L.current, L.from);
  Sample(layer, L, L.next, L.scratch);
  const float w = std::clamp(L.elapsed / L.duration, 0.0f, 1.0f);
  for (size_t i = 0; i < bindings.size(); ++i) {
    L.out.rot[i] = glm::slerp(L.from.rot[i], L.scratch.rot[i], w);
    L.out.pos[i] = glm::mix(L.from.pos[i], L.scratch.pos[i], w);
    L.out.rotCover[i] = glm::mix(L.from.rotCover[i], L.scratch.rotCover[i], w);
    L.out.posCover[i] = glm::mix(L.from.posCover[i], L.scratch.posCover[i], w);
  }
}

// ---- the component --------------------------------------------------------------------------

Animator::Animator() = default;
Animator::~Animator() = default;

// A rebuild resets parameters to their defaults and restarts every layer in its default state.
// References to the old runtime dangle from then on, so do not hold one across code that may
// change the controller.
Animator::Runtime& Animator::R() const {
  if (!runtime_ || runtime_->controller != controller) {
    auto r = std::make_unique<Runtime>();
    // Warnings already given stay given after a change of controller.
    if (runtime_) r->warned = std::move(runtime_->warned);
    r->controller = controller;
    if (controller)
      for (const auto& p : controller->parameters) r->params.push_back(p.defaultValue);
    runtime_ = std::move(r);
    // The runtime is stored before binding so that WarnOnce can record missing bones in it. The
    // default states come after, because Bind recreates the layers.
    runtime_->Bind(object(), *this);
    for (size_t li = 0; li < runtime_->layers.size(); ++li) {
      Playhead& p = runtime_->layers[li].current;
      p.state = controller->layers[li].defaultIndex;
      p.fresh = true;
    }
  }
  return *runtime_;
}

void Animator::WarnOnce(const std::string& key, const std::string& line) const {
  // Also called while the runtime is being built, so it must not build it.
  if (runtime_ && !runtime_->warned.insert(key).second) return;
  Log(line);
}

// Returns the index into the runtime's values, or -1 after a warning if the name is unknown or of
// another kind. Building the runtime on the way makes it valid to set parameters before the first
// frame.
int Animator::Param(std::string_view name, ParameterType kind, bool reading) const {
  Runtime& r = R();
  const int i = r.controller ? r.controller->FindParameter(name) : -1;
  if (i < 0) {
    WarnOnce("param:" + std::string(name),
             "Animator on \"" + object().name + "\": no parameter \"" + std::string(name) + "\"");
    return -1;
  }
  const ParameterType t = r.controller->parameters[i].type;
  // Reading a trigger as a bool tells whether it is set.
  if (t == kind || (reading && kind == ParameterType::Bool && t == ParameterType::Trigger)) return i;
  static const char* const kKinds[] = {"bool", "float", "trigger"};
  // Indexed by the enum's numeric value, so the names must stay in the order of ParameterType.
  const char* k = kKinds[static_cast<int>(kind)];
  WarnOnce(std::string("kind:") + k + ":" + std::string(name),
           "Animator on \"" + object().name + "\": parameter \"" + std::string(name) + "\" is not a " + k);
  return -1;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (const int i = Param(name, ParameterType::Bool, false); i >= 0) R().params[i] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
  const int i = Param(name, ParameterType::Bool, true);
  return i >= 0 && R().params[i] != 0;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (const int i = Param(name, ParameterType::Float, false); i >= 0) R().params[i] = value;
}
float Animator::GetFloat(std::string_view name) const {
  const int i = Param(name, ParameterType::Float, true);
  return i >= 0 ? R().params[i] : 0.0f;
}
// The trigger stays set over frames until a transition testing it fires, ResetTrigger clears it or
// a new controller resets the parameters.
void Animator::SetTrigger(std::string_view name) {
  if (const int i = Param(name, ParameterType::Trigger, false); i >= 0) R().params[i] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
  if (const int i = Param(name, ParameterType::Trigger, false); i >= 0) R().params[i] = 0;
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer, float normalizedOffset) {
  Runtime& r = R();
  if (layer < 0 || layer >= static_cast<int>(r.layers.size())) {
    WarnOnce("layer:" + std::to_string(layer), "Animator on \"" + object().name + "\": no layer " + std::to_string(layer));
    return;
  }
  const AnimatorLayer& l = r.controller->layers[layer];
  const int s = l.FindState(stateName);
  if (s < 0) {
    WarnOnce("state:" + std::to_string(layer) + ":" + std::string(stateName),
             "Animator on \"" + object().name + "\": no state \"" + std::string(stateName) + "\" on layer " +
                 std::to_string(layer));
    return;
  }
  const AnimatorState& state = l.states[s];
  // The duration is a fraction of one pass at the state's speed, the offset a fraction of the
  // clip. For a 0.8 s clip at speed 2, a duration of 0.25 gives 0.1 s and an offset of 0.5 starts
  // at 0.4 s. Negative and non-finite values become 0.
  const float duration = std::isfinite(normalizedDuration) ? std::max(0.0f, normalizedDuration) * PassLength(state) : 0.0f;
  const float offset = std::isfinite(normalizedOffset) ? std::max(0.0f, normalizedOffset) : 0.0f;
  r.Begin(r.layers[layer], s, static_cast<double>(offset) * state.ClipLength(), duration);
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  CrossFade(stateName, 0, layer, normalizedTime);
}

namespace {
AnimatorStateInfo Info(const AnimatorLayer& layer, const Playhead& p) {
  AnimatorStateInfo info;
  const AnimatorState& s = layer.states[p.state];
  info.valid = true;
  info.name = s.name;
  // Counts passes as well: 2.5 means halfway through the third.
  info.normalizedTime = static_cast<float>(p.time / s.ClipLength());
  info.length = PassLength(s);
  info.loop = s.Loops();
  return info;
}
}  // namespace

// In an interrupted blend this is the state that was being entered before the interruption, with
// its time standing still.
AnimatorStateInfo Animator::CurrentState(int layer) const {
  Runtime& r = R();
  if (layer < 0 || layer >= static_cast<int>(r.layers.size())) return {};
  return Info(r.controller->layers[layer], r.layers[layer].current);
}

AnimatorStateInfo Animator::NextState(int layer) const {
  Runtime& r = R();
  if (layer < 0 || layer >= static_cast<int>(r.layers.size()) || !r.layers[layer].inTransition) return {};
  return Info(r.controller->layers[layer], r.layers[layer].next);
}

bool Animator::IsInTransition(int layer) const {
  Runtime& r = R();
  return layer >= 0 && layer < static_cast<int>(r.layers.size()) && r.layers[layer].inTransition;
}

int Animator::LayerCount() const { return static_cast<int>(R().layers.size()); }

// Works from the bone map alone and needs no controller. The cache belongs to one map and is
// emptied when another is assigned.
Object* Animator::BoneObject(HumanBone bone) const {
  const int i = static_cast<int>(bone);
  if (i < 0 || i >= kHumanBoneCount) return nullptr;
  if (cachedMap_ != boneMap) {
    cachedMap_ = boneMap;
    boneCache_ = {};
  }
  if (!boneMap) {
    WarnOnce("nomap", "Animator on \"" + object().name + "\": no bone map");
    return nullptr;
  }
  if (Object* o = boneCache_[i].Get()) return o;
  const std::string& path = boneMap->bones[bone];
  if (path.empty()) {
    WarnOnce(std::string("unmapped:") + HumanBoneName(bone), "Animator on \"" + object().name + "\": the bone map " +
                                                                boneMap->assetName + " does not map " + HumanBoneName(bone));
    return nullptr;
  }
  Object* o = object().FindChild(path);
  if (!o)
    WarnOnce(std::string("missing:") + HumanBoneName(bone), "Animator on \"" + object().name + "\": no object at \"" +
                                                               path + "\" for " + HumanBoneName(bone));
  // A failed search stores null, which the test above does not accept, so the bone is looked up
  // again next time and found if it has been added since.
  boneCache_[i] = o;
  return o;
}

Transform* Animator::BoneTransform(HumanBone bone) const {
  Object* o = BoneObject(bone);
  return o ? &o->transform() : nullptr;
}

// Searches the bones again after the hierarchy changed, keeping playback and parameters.
void Animator::Rebind() {
  Runtime& r = R();
  // Put the bones back to rest first, so the rest pose taken now is not an animated one.
  for (const Binding& b : r.bindings)
    if (Object* o = b.object.Get()) {
      if (b.rotates) o->transform().localRotation = b.restRot;
      if (b.moves) o->transform().localPosition = b.restPos;
    }
  // Taken out before Bind, which replaces the layers. State indices stay valid because the
  // controller is the same.
  std::vector<LayerRun> kept = std::move(r.layers);
  r.Bind(object(), *this);
  for (size_t li = 0; li < r.layers.size() && li < kept.size(); ++li) {
    r.layers[li].current = kept[li].current;
    r.layers[li].next = kept[li].next;
    // The frozen pose is indexed by the old bindings and is not carried over, so an interrupted
    // blend goes on from its current state instead.
    r.layers[li].inTransition = kept[li].inTransition;
    r.layers[li].elapsed = kept[li].elapsed;
    r.layers[li].duration = kept[li].duration;
  }
}

void Animator::Advance(float dt) {
  Runtime& r = R();
  if (!r.controller) return;
  // An event handler may swap the controller; its clips must outlive this call.
  const std::shared_ptr<const AnimatorController> keep = r.controller;
  // A bad or negative dt, or a speed of 0, gives a step of 0. The rest still runs, so parameter
  // changes can start transitions while time stands still.
  const double step = std::isfinite(dt) && dt > 0 ? static_cast<double>(dt) * std::max(0.0f, speed) : 0.0;
  r.events.clear();
  for (size_t li = 0; li < r.layers.size(); ++li) {
    const AnimatorLayer& layer = keep->layers[li];
    LayerRun& L = r.layers[li];
    // In an ordinary blend both states move and both fire events; behind a frozen pose the left
    // state does neither.
    if (!L.fromSnapshot) r.Step(layer.states[L.current.state], L.current, step);
    if (L.inTransition) {
      r.Step(layer.states[L.next.state], L.next, step);
      L.elapsed += static_cast<float>(step);
      // Ending the blend before the transition check lets the entered state's own transitions
      // apply in the same frame. Its playhead moves over whole, so no time is lost.
      if (L.elapsed >= L.duration) {
        L.current = L.next;
        L.inTransition = L.fromSnapshot = false;
      }
    }
    r.CheckTransitions(layer, L);
    r.Evaluate(layer, L);
  }
  // Layers above the first override the bones they animate, by their weight.
  if (!r.layers.empty()) {
    Pose& f = r.final;
    const Pose& base = r.layers[0].out;
    std::copy(base.rot.begin(), base.rot.end(), f.rot.begin());
    std::copy(base.pos.begin(), base.pos.end(), f.pos.begin());
    for (size_t li = 1; li < r.layers.size(); ++li) {
      const float w = keep->layers[li].weight;
      const Pose& top = r.layers[li].out;
      for (size_t i = 0; i < r.bindings.size(); ++i) {
        // Weight and cover multiply: a layer of weight 0.5 whose blend covers the bone by 0.5
        // moves it a quarter of the way.
        if (top.rotCover[i] > 0) f.rot[i] = glm::slerp(f.rot[i], top.rot[i], w * top.rotCover[i]);
        if (top.posCover[i] > 0) f.pos[i] = glm::mix(f.pos[i], top.pos[i], w * top.posCover[i]);
      }
    }
  }
  for (size_t i = 0; i < r.bindings.size(); ++i) {
    const Binding& b = r.bindings[i];
    Object* o = b.object.Get();
    if (!o) continue;
    // Only animated channels are written, so a bone that clips merely rotate keeps a position set
    // elsewhere.
    if (b.rotates) o->transform().localRotation = r.final.rot[i];
    if (b.moves) o->transform().localPosition = r.final.pos[i];
  }
  // Calls last, so a handler that sets parameters or cross-fades acts on a finished frame.
  if (r.events.empty()) return;
  std::vector<const AnimationEvent*> due;
  // Taken out of the runtime first, because a handler may call Advance, which clears that list, or
  // cause the runtime to be replaced.
  due.swap(r.events);
  Ref<Animator> self(this);
  for (const AnimationEvent* e : due) {
    if (!self) break;
    bool received = false;
    Object& obj = object();
    for (size_t i = 0; i < obj.Components().size(); ++i) {
      Component* c = obj.Components()[i].get();
      // Every enabled component with the operation gets the call, not just the first. If only
      // disabled ones have it, the event counts as not received.
      if (!c->IsActiveAndEnabled()) continue;
      if (const MethodInfo* m = c->Type().FindMethod(e->function)) {
        received = true;
        m->call(*c, e->intParameter);
      }
    }
    if (!received)
      WarnOnce("event:" + e->function, "Animator on \"" + obj.name + "\": no component takes the animation event \"" +
                                           e->function + "\"");
  }
  due.clear();
  if (runtime_ && runtime_->events.empty()) runtime_->events.swap(due);  // keep the capacity
}

void Animator::OnFrame() { Advance(Time::DeltaTime()); }

}  // namespace rf
