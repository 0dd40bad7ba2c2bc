// The tween service run inside a headless engine at 60 frames per second.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/tween/Tween.h"
#include "runtime/tween/TweenSystem.h"

namespace rf {
namespace {

constexpr double kDt = 1.0 / 60;

// Runs a job at the start of the next frame, before any handler: tweens made there belong to
// the frame whose time has already been counted.
class FrameStartJob : public EngineSystem {
 public:
  std::function<void()> job;
  void BeginFrame() override {
    if (auto j = std::move(job)) {
      job = nullptr;
      j();
    }
  }
};

EngineOptions Options() {
  EngineOptions o;
  o.contentRoot = RAGFIGHT_TWEEN_TEST_CONTENT;
  return o;
}

// A headless engine with the tween service; normal operation must log nothing.
class TweenTest : public ::testing::Test {
 protected:
  TweenTest() : engine(Options()) { tweens = engine.AddSystem(std::make_unique<TweenSystem>()); }
  ~TweenTest() override { EXPECT_TRUE(log.Lines().empty()) << log.Lines().front(); }

  void Frames(int n) { engine.RunFrames(n, kDt); }
  // A float tween over `value`.
  TweenHandle FloatTween(float& value, float end, float duration) {
    return Tween::To([&value] { return value; }, [&value](float v) { value = v; }, end, duration);
  }
  // Records "<what>@<frame>".
  std::function<void()> Note(const std::string& what) {
    return [this, what] { events.push_back(what + "@" + std::to_string(Time::FrameCount())); };
  }

  LogCapture log;
  Engine engine;
  TweenSystem* tweens = nullptr;
  std::vector<std::string> events;
};

TEST_F(TweenTest, EasesCoverTheirShareOfTheDistance) {
  struct Case {
    const char* name;
    bool setEase;
    Ease ease;
    int frames;  // of a 1 s tween at 60 fps: u = frames / 60
    float covered;
  };
  const Case cases[] = {
      {"default u=0.25", false, Ease::OutQuad, 15, 0.4375f},
      {"default u=0.5", false, Ease::OutQuad, 30, 0.75f},
      {"default u=1", false, Ease::OutQuad, 60, 1.0f},
      {"in u=0.25", true, Ease::InQuad, 15, 0.0625f},
      {"in u=0.5", true, Ease::InQuad, 30, 0.25f},
      {"in u=1", true, Ease::InQuad, 60, 1.0f},
      {"linear u=0.25", true, Ease::Linear, 15, 0.25f},
      {"linear u=0.5", true, Ease::Linear, 30, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float value = 2;
    bool completed = false;
    TweenHandle h = FloatTween(value, 6, 1.0f).OnComplete([&] { completed = true; });
    if (c.setEase) h.SetEase(c.ease);
    Frames(c.frames - 1);
    EXPECT_FALSE(completed) << "not before its last frame";
    Frames(1);
    EXPECT_NEAR(value, 2 + 4 * c.covered, 1e-4f);
    EXPECT_EQ(completed, c.frames == 60);
    EXPECT_EQ(h.IsActive(), !completed) << "a finished tween's handle reads empty";
    if (completed) {
      EXPECT_EQ(value, 6.0f) << "lands exactly on its end value";
    }
    h.Kill();
  }
  // Float frame times: 50 frames of 1/50 s (just under 1 s in sum) end a 1 s tween on the 50th.
  float value = 0;
  bool completed = false;
  FloatTween(value, 1, 1).OnComplete([&] { completed = true; });
  engine.RunFrames(49, 1.0 / 50);
  EXPECT_FALSE(completed);
  engine.RunFrames(1, 1.0 / 50);
  EXPECT_TRUE(completed);
}

TEST_F(TweenTest, ObjectTweensMoveWorldOrLocalPositionAndScale) {
  Object* parent = Object::Create("Parent");
  parent->transform().localPosition = {10, 0, 0};
  Object* a = Object::Create("A", parent);
  Object* b = Object::Create("B", parent);
  Object* c = Object::Create("C", parent);
  Object* d = Object::Create("D", parent);
  d->transform().localPosition = {0, 3, 4};
  Tween::Move(a, {12, 0, 0}, 1).SetEase(Ease::Linear);       // world (12,0,0) = local (2,0,0)
  Tween::MoveLocal(b, {2, 0, 0}, 1).SetEase(Ease::Linear);   // world (12,0,0)
  Tween::Scale(c, {3, 3, 3}, 1).SetEase(Ease::Linear);
  Tween::MoveX(d, 0, 1).SetEase(Ease::Linear);               // world x 10 -> 0, y and z kept
  Frames(30);
  EXPECT_NEAR(a->transform().localPosition.x, 1, 1e-4f);
  EXPECT_NEAR(b->transform().Position().x, 11, 1e-4f);
  EXPECT_NEAR(c->transform().localScale.y, 2, 1e-4f);
  EXPECT_NEAR(d->transform().Position().x, 5, 1e-4f);
  Frames(30);
  EXPECT_EQ(a->transform().Position(), Vec3(12, 0, 0));
  EXPECT_EQ(b->transform().localPosition, Vec3(2, 0, 0));
  EXPECT_EQ(c->transform().localScale, Vec3(3, 3, 3));
  EXPECT_EQ(d->transform().Position(), Vec3(0, 3, 4));
  EXPECT_EQ(Tween::RunningCount(), 0u);
}

TEST_F(TweenTest, DelayIsAZeroLengthTweenThatStartsAfterIt) {
  Tween::Delay(0.5f, Note("delay"));
  // The game's own form: a zero-length move of its x to 0 that starts after the delay.
  Object* manager = Object::Create("Manager");
  manager->transform().localPosition = {7, 1, 0};
  TweenHandle move = Tween::MoveX(manager, 0, 0).SetDelay(0.5f).OnComplete(Note("move"));
  // A delayed tween reads its start value when it starts, not when it was made.
  float value = 0;
  FloatTween(value, 10, 1).SetDelay(0.5f).SetEase(Ease::Linear);
  Frames(15);
  value = 4;
  Frames(14);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(manager->transform().Position().x, 7) << "nothing moves before the delay";
  EXPECT_TRUE(move.IsActive());
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"delay@30", "move@30"}));
  EXPECT_EQ(manager->transform().Position(), Vec3(0, 1, 0));
  Frames(30);
  EXPECT_NEAR(value, 7, 1e-4f) << "half way from 4, its value at the start, to 10";

  // Made at the start of frame 61, whose time is already counted: a 0.1 s delay ends six
  // frames later, not five.
  events.clear();
  auto* start = engine.AddSystem(std::make_unique<FrameStartJob>());
  start->job = [this] { Tween::Delay(0.1f, Note("made in frame 61")); };
  Frames(12);
  EXPECT_EQ(events, (std::vector<std::string>{"made in frame 61@67"}));
}

TEST_F(TweenTest, SequencePlaysTweensIntervalsAndCallbacksInOrder) {
  float a = 0, b = 0;
  Object* hand = Object::Create("Hand");
  TweenSequence seq = Tween::Sequence();
  seq.Append(FloatTween(a, 1, 0.1f).OnComplete(Note("a")))
      .Join(FloatTween(b, 1, 0.2f).OnComplete(Note("b")))
      .AppendInterval(0.1f)
      .AppendCallback(Note("callback"))
      .Append(Tween::Move(hand, {0, 0, 1}, 0.1f).SetEase(Ease::Linear).OnComplete(Note("move")))
      .OnComplete(Note("sequence"));
  Frames(3);
  EXPECT_GT(a, 0) << "members start together with the sequence";
  EXPECT_GT(b, 0);
  // The move reads its start point when its turn comes, so a change before then counts.
  hand->transform().localPosition = {0, 0, -1};
  Frames(15);
  EXPECT_NEAR(hand->transform().Position().z, -1, 1e-4f);
  Frames(3);
  EXPECT_NEAR(hand->transform().Position().z, 0, 1e-4f);
  Frames(3);
  EXPECT_EQ(events, (std::vector<std::string>{"a@6", "b@12", "callback@18", "move@24", "sequence@24"}));
  EXPECT_FALSE(seq.IsActive());

  // Repeated wait-then-act steps: the first act after one interval, the last at the end.
  events.clear();
  TweenSequence spin = Tween::Sequence();
  for (int i = 0; i < 3; ++i) spin.AppendInterval(0.2f).AppendCallback(Note("spin"));
  spin.OnComplete(Note("settled"));
  Frames(36);
  EXPECT_EQ(events, (std::vector<std::string>{"spin@36", "spin@48", "spin@60", "settled@60"}));
}

TEST_F(TweenTest, KillAllStopsEverythingWithoutCompleting) {
  float value = 0;
  Object* obj = Object::Create("Obj");
  TweenHandle t = FloatTween(value, 10, 1).SetEase(Ease::Linear).OnComplete(Note("float"));
  TweenHandle m = Tween::Move(obj, {5, 0, 0}, 1).OnComplete(Note("move"));
  TweenHandle d = Tween::Delay(0.5f, Note("delay"));
  TweenSequence s = Tween::Sequence();
  s.AppendInterval(0.5f).AppendCallback(Note("sequence callback")).OnComplete(Note("sequence"));
  Frames(15);
  Tween::KillAll();
  for (const TweenHandle& h : {t, m, d, TweenHandle(s)}) EXPECT_FALSE(h.IsActive());
  const Vec3 pos = obj->transform().Position();
  Tween::Delay(0.1f, Note("after"));  // made after the kill: runs as usual
  Frames(120);
  EXPECT_EQ(events, (std::vector<std::string>{"after@21"}));
  EXPECT_NEAR(value, 2.5f, 1e-4f) << "stays where it was stopped";
  EXPECT_EQ(obj->transform().Position(), pos);
  EXPECT_EQ(Tween::RunningCount(), 0u);
}

TEST_F(TweenTest, LowerTimeScaleStretchesTweensInRealTime) {
  float value = 0;
  bool completed = false;
  FloatTween(value, 1, 1).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
  Time::SetTimeScale(0.5f);
  Frames(60);  // one real second: half a second of game time
  EXPECT_NEAR(value, 0.5f, 1e-4f);
  EXPECT_FALSE(completed);
  Frames(59);
  EXPECT_FALSE(completed);
  Frames(1);
  EXPECT_TRUE(completed);

  // A tween that lowers the time scale stretches its own remaining duration.
  Time::SetTimeScale(1);
  int frames = 0;
  completed = false;
  Tween::To([] { return Time::TimeScale(); }, [](float v) { Time::SetTimeScale(v); }, 0.25f, 0.2f)
      .SetEase(Ease::InQuad)
      .OnComplete([&] { completed = true; });
  while (!completed && frames < 1000) {
    Frames(1);
    ++frames;
  }
  EXPECT_GT(frames, 12) << "0.2 s of game time takes longer than 12 frames of 1/60 s";
  EXPECT_EQ(Time::TimeScale(), 0.25f);
}

// Pauses are counted and apart from the time scale: a slow-motion tween under way neither ends
// a pause by writing the scale nor moves while time stands; it goes on where it was afterwards.
TEST_F(TweenTest, PauseStopsGameTimeUnderATimeScaleTweenUntilEveryHolderLetGo) {
  Time::SetTimeScale(0.25f);
  bool done = false;
  Tween::To([] { return Time::TimeScale(); }, [](float v) { Time::SetTimeScale(v); }, 1, 0.5f)
      .SetEase(Ease::Linear)
      .OnComplete([&] { done = true; });
  float value = 0;
  FloatTween(value, 1, 1).SetEase(Ease::Linear);
  Frames(10);
  const float scale = Time::TimeScale();
  ASSERT_GT(scale, 0.25f);
  ASSERT_LT(scale, 1);
  const float valueThen = value;
  const double gameThen = Time::TimeSinceStart();
  const long long framesThen = Time::FrameCount();

  Time::PauseHold menu;
  menu.Take();
  Time::PauseHold ad;
  ad.Take();
  menu.Take();  // a second take by the same holder counts once
  EXPECT_EQ(Time::PauseCount(), 2);
  Frames(120);
  EXPECT_EQ(Time::TimeSinceStart(), gameThen);
  EXPECT_EQ(Time::FrameCount(), framesThen + 120) << "frames go on; only game time stands";
  EXPECT_EQ(Time::TimeScale(), scale) << "the scale is left as it was";
  EXPECT_EQ(value, valueThen);
  EXPECT_FALSE(done);

  menu.Release();
  Frames(30);
  EXPECT_TRUE(Time::Paused()) << "the ad still holds its pause";
  EXPECT_EQ(Time::TimeSinceStart(), gameThen);
  {
    Time::PauseHold moved(std::move(ad));  // a hold moved along still holds, once
    EXPECT_EQ(Time::PauseCount(), 1);
  }
  EXPECT_FALSE(Time::Paused());
  Frames(60);
  EXPECT_TRUE(done);
  EXPECT_EQ(Time::TimeScale(), 1);
  EXPECT_GT(value, valueThen);
  EXPECT_GT(Time::TimeSinceStart(), gameThen);
}

// An engine started afresh starts unpaused; a hold left from before lets go of nothing.
TEST_F(TweenTest, AResetClockDropsOldPauses) {
  Time::PauseHold old;
  old.Take();
  Time::Reset(Time::FixedDeltaTime());
  EXPECT_FALSE(Time::Paused());
  EXPECT_FALSE(old.Held());
  Time::PauseHold fresh;
  fresh.Take();
  old.Release();
  EXPECT_TRUE(Time::Paused()) << "the old hold did not let go of the new one";
  fresh.Release();
  EXPECT_FALSE(Time::Paused());
}

TEST_F(TweenTest, TweenOfADestroyedObjectEndsQuietly) {
  Object* popup = Object::Create("Popup");
  Object* owner = Object::Create("Group");
  Object* card = Object::Create("Card");
  // Made first, so it runs first in the update of frame 10: the tweens after it in that same
  // update must leave the doomed objects alone.
  Tween::Delay(10 / 60.0f, [&] {
    Object::Destroy(popup);
    Object::Destroy(owner);
    Object::Destroy(card);
  });
  auto alpha = std::make_shared<float>(0);
  TweenHandle move = Tween::Move(popup, {1, 0, 0}, 1).OnComplete(Note("move"));
  TweenHandle fade = Tween::To([alpha] { return *alpha; }, [alpha](float v) { *alpha = v; }, 1, 1)
                         .SetLink(owner)
                         .OnComplete(Note("fade"));
  // A member whose object goes leaves its sequence running.
  TweenSequence seq = Tween::Sequence();
  seq.Append(Tween::Scale(card, {2, 2, 2}, 0.5f).OnComplete(Note("scale")))
      .AppendCallback(Note("sequence callback"))
      .OnComplete(Note("sequence"));
  Frames(9);
  const float alphaThen = *alpha;
  const Vec3 posThen = popup->transform().Position();
  Frames(1);
  EXPECT_EQ(*alpha, alphaThen) << "the linked setter is not called again";
  EXPECT_FALSE(Object::Find("Popup"));
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  Frames(90);
  EXPECT_EQ(events, (std::vector<std::string>{"sequence callback@30", "sequence@30"}));
  EXPECT_GT(posThen.x, 0);
}

TEST_F(TweenTest, CallbackMayKillAllAndStartTweensMidUpdate) {
  // A sequence callback that kills everything: the next callback, due at the same moment, never runs.
  TweenSequence seq = Tween::Sequence();
  seq.AppendInterval(0.05f)
      .AppendCallback([] { Tween::KillAll(); })
      .AppendCallback(Note("after kill"))
      .OnComplete(Note("sequence"));
  Frames(10);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(seq.IsActive());

  // Two tweens due in the same update: the first one's completion stops the second, and a tween
  // it starts afterwards runs from the next frame.
  float x = 0, y = 0;
  FloatTween(x, 1, 0.1f).OnComplete([&] {
    events.push_back("first@" + std::to_string(Time::FrameCount()));
    Tween::KillAll();
    Tween::Delay(0.1f, Note("made in callback"));
  });
  FloatTween(y, 1, 0.1f).OnComplete(Note("second"));
  Frames(30);
  EXPECT_EQ(events, (std::vector<std::string>{"first@16", "made in callback@22"}));
  EXPECT_EQ(x, 1);
  EXPECT_LT(y, 1) << "stopped before its end";
}

TEST_F(TweenTest, FinishedTweensReturnToThePool) {
  // Completions that start the next tween, thousands of times: the pool stays at one chunk.
  int left = 2000;
  std::function<void()> again = [&] {
    if (--left > 0) Tween::Delay(0, again);
  };
  Tween::Delay(0, again);
  Frames(2100);
  EXPECT_EQ(left, 0);
  EXPECT_LE(tweens->PoolSize(), 256u);
  // Calls on empty handles do nothing.
  TweenHandle none;
  none.SetDelay(1).SetEase(Ease::Linear).OnComplete([] {}).SetLink(nullptr).Kill();
  EXPECT_FALSE(none);
  EXPECT_FALSE(Tween::Move(nullptr, {}, 1));
}

}  // namespace
}  // namespace rf
