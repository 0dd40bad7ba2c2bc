#include "runtime/tween/TweenSystem.h"

#include <algorithm>
#include <cassert>

#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/tween/TweenRecord.h"

namespace rf {
namespace {

TweenSystem* gCurrent = nullptr;
// Serials never repeat within the process, so a handle kept across engines never matches a
// record reused by a later one.
uint64_t gNextSerial = 0;
// Frame times are floats: a tween whose clock is within this of its end counts as finished, so
// 50 frames of 1/50 s end a 1 s tween on the 50th frame instead of the 51st.
constexpr double kFinishSlack = 1e-5;

bool IsObjectKind(TweenKind k) {
  return k == TweenKind::Position || k == TweenKind::PositionX || k == TweenKind::LocalPosition ||
         k == TweenKind::Scale;
}

bool ObjectGone(const Ref<Object>& ref) {
  const Object* o = ref.Get();
  return !o || o->IsDestroying();
}

double Length(TweenRecord& r);

// Places each entry on the sequence's clock: appends follow the previous end, joins start with
// the last append, intervals push the next start, callbacks sit at the current end.
void Layout(TweenRecord& s) {
  double cursor = 0;
  double lastStart = 0;
  for (SequenceEntry& e : s.entries) {
    switch (e.type) {
      case SequenceEntry::Type::Append:
        e.at = cursor;
        lastStart = cursor;
        cursor += Length(*e.child);
        break;
      case SequenceEntry::Type::Join:
        e.at = lastStart;
        cursor = std::max(cursor, lastStart + Length(*e.child));
        break;
      case SequenceEntry::Type::Interval:
        e.at = cursor;
        cursor += e.seconds;
        break;
      case SequenceEntry::Type::Callback:
        e.at = cursor;
        break;
    }
  }
  s.total = cursor;
  s.layoutDirty = false;
}

double Length(TweenRecord& r) {
  if (r.kind == TweenKind::Sequence) {
    if (r.layoutDirty) Layout(r);
    return r.delay + r.total;
  }
  return r.delay + r.duration;
}

void Capture(TweenRecord& r) {
  switch (r.kind) {
    case TweenKind::Float:
      r.from.x = r.getter ? r.getter() : 0.0f;
      break;
    case TweenKind::Position:
      r.from = r.target->transform().Position();
      break;
    case TweenKind::PositionX:
      r.from.x = r.target->transform().Position().x;
      break;
    case TweenKind::LocalPosition:
      r.from = r.target->transform().localPosition;
      break;
    case TweenKind::Scale:
      r.from = r.target->transform().localScale;
      break;
    case TweenKind::Timer:
    case TweenKind::Sequence:
      break;
  }
}

// k is the eased fraction; at the end the value lands exactly on the target.
void Apply(TweenRecord& r, float k, bool end) {
  const Vec3 v = end ? r.to : r.from + (r.to - r.from) * k;
  switch (r.kind) {
    case TweenKind::Float:
      if (r.setter) r.setter(v.x);
      break;
    case TweenKind::Position:
      r.target->transform().SetPosition(v);
      break;
    case TweenKind::PositionX: {
      Transform& t = r.target->transform();
      Vec3 p = t.Position();
      p.x = v.x;
      t.SetPosition(p);
      break;
    }
    case TweenKind::LocalPosition:
      r.target->transform().localPosition = v;
      break;
    case TweenKind::Scale:
      r.target->transform().localScale = v;
      break;
    case TweenKind::Timer:
    case TweenKind::Sequence:
      break;
  }
}

}  // namespace

TweenSystem::TweenSystem() {
  assert(!gCurrent && "only one TweenSystem may run at a time");
  gCurrent = this;
}

TweenSystem::~TweenSystem() {
  if (gCurrent == this) gCurrent = nullptr;
}

TweenSystem* TweenSystem::Current() { return gCurrent; }

void TweenSystem::LateFrame() { Update(Time::DeltaTime()); }

void TweenSystem::Update(float dt) {
  assert(!updating_ && "TweenSystem::Update is not re-entrant");
  updating_ = true;
  const long long frame = Time::FrameCount();
  // Callbacks may add records (they wait for the next frame) or kill any; index, never iterate.
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    TweenRecord& r = *active_[i];
    if (r.state != TweenState::Running || r.owner || r.bornFrame == frame) continue;
    r.elapsed += dt;
    Step(r, r.elapsed);
  }
  updating_ = false;

  // Records go back to the pool only here, so no record is reused while a callback may still
  // see it. Sequence members leave the list when adopted and are freed with their sequence.
  size_t out = 0;
  for (size_t i = 0; i < active_.size(); ++i) {
    TweenRecord* r = active_[i];
    if (r->owner || r->state == TweenState::Free) continue;
    if (r->state != TweenState::Running) {
      Release(*r);
      continue;
    }
    active_[out++] = r;
  }
  active_.resize(out);
}

bool TweenSystem::Step(TweenRecord& r, double t) {
  if (r.state != TweenState::Running) return true;
  if ((IsObjectKind(r.kind) && ObjectGone(r.target)) || (r.hasLink && ObjectGone(r.link))) {
    Kill(r);  // its object is gone: end quietly
    return true;
  }
  if (t < r.delay - kFinishSlack) return false;
  const double local = std::max(0.0, t - r.delay);
  if (r.kind == TweenKind::Sequence) return StepSequence(r, local);
  if (!r.started) {
    r.started = true;
    Capture(r);
    if (r.state != TweenState::Running) return true;  // the getter stopped it
  }
  const bool done = local >= r.duration - kFinishSlack;
  if (r.kind != TweenKind::Timer) {
    const float u = done ? 1.0f : static_cast<float>(local / r.duration);
    Apply(r, EaseValue(r.ease, u), done);
    if (r.state != TweenState::Running) return true;  // the setter stopped it
  }
  return done ? Complete(r) : false;
}

bool TweenSystem::StepSequence(TweenRecord& s, double local) {
  if (s.layoutDirty) Layout(s);
  bool allDone = true;
  // Callbacks may append to this very sequence, so entries are re-read by index after each call.
  for (size_t i = 0; i < s.entries.size(); ++i) {
    if (s.entries[i].done) continue;
    const double at = s.entries[i].at;
    if (local < at - kFinishSlack) {
      allDone = false;
      continue;
    }
    switch (s.entries[i].type) {
      case SequenceEntry::Type::Interval:
        s.entries[i].done = true;
        break;
      case SequenceEntry::Type::Callback: {
        s.entries[i].done = true;
        std::function<void()> callback = std::move(s.entries[i].callback);
        if (callback) callback();
        if (s.state != TweenState::Running) return true;
        if (s.layoutDirty) Layout(s);
        break;
      }
      case SequenceEntry::Type::Append:
      case SequenceEntry::Type::Join: {
        TweenRecord* child = s.entries[i].child;
        const bool finished = Step(*child, std::max(0.0, local - at));
        if (s.state != TweenState::Running) return true;
        if (s.layoutDirty) Layout(s);
        if (finished)
          s.entries[i].done = true;
        else
          allDone = false;
        break;
      }
    }
  }
  return allDone && local >= s.total - kFinishSlack ? Complete(s) : false;
}

bool TweenSystem::Complete(TweenRecord& r) {
  r.state = TweenState::Completed;
  // The record stays out of the pool until the update ends, so calling from it is safe.
  if (r.onComplete) r.onComplete();
  return true;
}

void TweenSystem::Kill(TweenRecord& r) {
  if (r.state != TweenState::Running) return;
  r.state = TweenState::Killed;
  if (r.kind == TweenKind::Sequence)
    for (SequenceEntry& e : r.entries)
      if (e.child) Kill(*e.child);
}

void TweenSystem::KillAll() {
  for (TweenRecord* r : active_)
    if (!r->owner) Kill(*r);
}

size_t TweenSystem::RunningCount() const {
  size_t n = 0;
  for (const TweenRecord* r : active_)
    if (!r->owner && r->state == TweenState::Running) ++n;
  return n;
}

void TweenSystem::MarkLayoutDirty(TweenRecord* r) {
  for (; r; r = r->owner) r->layoutDirty = true;
}

TweenRecord* TweenSystem::Acquire() {
  if (free_.empty()) {
    auto chunk = std::make_unique<TweenRecord[]>(kChunk);
    const size_t base = chunks_.size() * kChunk;
    free_.reserve(free_.size() + kChunk);
    for (size_t j = kChunk; j-- > 0;) {
      chunk[j].index = static_cast<uint32_t>(base + j);
      // Room for a short sequence's steps, so that building one allocates nothing.
      chunk[j].entries.reserve(kSequenceSteps);
      free_.push_back(&chunk[j]);
    }
    chunks_.push_back(std::move(chunk));
  }
  TweenRecord* r = free_.back();
  free_.pop_back();
  r->serial = ++gNextSerial;
  r->state = TweenState::Running;
  r->kind = TweenKind::Timer;
  r->ease = Ease::OutQuad;
  r->started = false;
  r->hasLink = false;
  r->layoutDirty = false;
  r->bornFrame = Time::FrameCount();
  r->elapsed = 0;
  r->delay = 0;
  r->duration = 0;
  r->from = Vec3(0);
  r->to = Vec3(0);
  r->total = 0;
  active_.push_back(r);
  return r;
}

void TweenSystem::Release(TweenRecord& r) {
  if (r.kind == TweenKind::Sequence)
    for (SequenceEntry& e : r.entries)
      if (e.child) Release(*e.child);
  r.entries.clear();  // keeps its capacity for the record's next use
  r.getter = nullptr;
  r.setter = nullptr;
  r.onComplete = nullptr;
  r.target.Reset();
  r.link.Reset();
  r.owner = nullptr;
  r.serial = 0;
  r.state = TweenState::Free;
  free_.push_back(&r);
}

TweenRecord* TweenSystem::Resolve(uint32_t index, uint64_t serial) const {
  if (serial == 0) return nullptr;
  const size_t chunk = index / kChunk;
  if (chunk >= chunks_.size()) return nullptr;
  TweenRecord* r = &chunks_[chunk][index % kChunk];
  return r->serial == serial && r->state == TweenState::Running ? r : nullptr;
}

}  // namespace rf
