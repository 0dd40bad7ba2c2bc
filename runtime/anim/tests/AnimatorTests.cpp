// The animator's state machine in a headless engine: triggers, bools, cross-fades, events and
// layers, on the rig scene of the test content.
#include <gtest/gtest.h>

#include "AnimWorld.h"

namespace rf::test {
namespace {

constexpr double kSixteenth = 1.0 / 16;  // exact in binary, so blend ends land on frames

TEST(Animator, TriggerFiresItsTransitionOnceAndIsConsumed) {
  AnimWorld w;
  Animator& a = w.Rig();
  w.Frames(1);
  ASSERT_TRUE(a.CurrentState().IsName("Idle"));

  a.SetTrigger("punchLeft");
  a.SetTrigger("punchLeft");  // set twice before a frame: still one punch
  EXPECT_TRUE(a.GetBool("punchLeft"));
  w.Frames(1);
  EXPECT_TRUE(a.IsInTransition());
  EXPECT_TRUE(a.NextState().IsName("Punch"));
  EXPECT_FALSE(a.GetBool("punchLeft")) << "the transition consumed the trigger";

  int punchesEntered = 0;
  bool wasPunching = true;
  for (int i = 0; i < 120; ++i) {
    w.Frames(1);
    const bool punching = a.NextState().IsName("Punch") || (!a.IsInTransition() && a.CurrentState().IsName("Punch"));
    if (punching && !wasPunching) ++punchesEntered;
    wasPunching = punching;
  }
  EXPECT_EQ(punchesEntered, 0) << "the punch is not played again";
  EXPECT_TRUE(a.CurrentState().IsName("Idle")) << "the exit time led back";
  EXPECT_FALSE(a.IsInTransition());
  EventProbe& p = w.Probe();
  EXPECT_EQ(p.Count("Begin"), 1u);
  EXPECT_EQ(p.Count("Hit(7)"), 1u) << "an int operation gets the event's int";
  EXPECT_EQ(p.Count("ClearTrigger"), 1u);

  // A second trigger plays it again.
  a.SetTrigger("punchLeft");
  w.Frames(1);
  EXPECT_TRUE(a.NextState().IsName("Punch"));
}

TEST(Animator, BoolsDriveTransitionsBothWays) {
  AnimWorld w;
  Animator& a = w.Rig();
  a.SetBool("moving", true);
  w.Frames(3, kSixteenth);  // the first frame starts the 0.1 s blend, two more finish it
  EXPECT_TRUE(a.CurrentState().IsName("Walk"));
  EXPECT_FALSE(a.IsInTransition());
  a.SetBool("moving", false);
  w.Frames(3, kSixteenth);
  EXPECT_TRUE(a.CurrentState().IsName("Idle"));

  LogCapture log;
  a.SetBool("movin", true);
  a.SetBool("movin", true);
  a.SetFloat("moving", 1);
  EXPECT_EQ(log.Count("no parameter \"movin\""), 1u) << "logged once, not every frame";
  EXPECT_TRUE(log.Contains("parameter \"moving\" is not a float"));
  EXPECT_FALSE(a.GetBool("moving"));
}

TEST(Animator, CrossFadeLandsInTheNamedStateAtTheOffset) {
  AnimWorld w;
  Animator& a = w.Rig();
  Object& thigh = w.Bone("Thigh.R");
  w.Frames(1);

  // The kick clip lasts 2 s: a quarter of it is a 0.5 s blend, the offset starts it at 1 s.
  a.CrossFade("HighKick", 0.25f, 0, 0.5f);
  EXPECT_TRUE(a.IsInTransition());
  EXPECT_TRUE(a.NextState().IsName("HighKick"));
  EXPECT_NEAR(a.NextState().normalizedTime, 0.5f, 1e-6f);

  w.Frames(4, kSixteenth);  // half way: half of the kick's pose at 1.25 s (-75 degrees)
  EXPECT_TRUE(a.IsInTransition());
  EXPECT_NEAR(AngleBetween(thigh.transform().localRotation, Identity()), 37.5f, 0.1f);

  w.Frames(4, kSixteenth);
  EXPECT_FALSE(a.IsInTransition());
  ASSERT_TRUE(a.CurrentState().IsName("HighKick"));
  EXPECT_NEAR(a.CurrentState().normalizedTime, 0.75f, 1e-5f);
  EXPECT_NEAR(a.CurrentState().length, 2.0f, 1e-6f);
  EXPECT_NEAR(AngleBetween(thigh.transform().localRotation, EulerDegrees({-90, 0, 0})), 0.0f, 0.1f);

  LogCapture log;
  a.CrossFade("Nope", 0.1f, 0, 0);
  a.CrossFade("Idle", 0.1f, 3, 0);
  EXPECT_TRUE(log.Contains("no state \"Nope\" on layer 0"));
  EXPECT_TRUE(log.Contains("no layer 3"));
  EXPECT_TRUE(a.CurrentState().IsName("HighKick"));
  EXPECT_FALSE(a.IsInTransition());
}

TEST(Animator, AnInterruptedBlendContinuesFromThePoseShown) {
  AnimWorld w;
  Animator& a = w.Rig();
  Object& thigh = w.Bone("Thigh.R");
  w.Frames(1);
  a.CrossFade("HighKick", 0.5f, 0, 0.5f);  // a 1 s blend
  w.Frames(4, kSixteenth);
  const Quat shown = thigh.transform().localRotation;
  ASSERT_GT(AngleBetween(shown, Identity()), 5.0f);

  a.CrossFade("Idle", 0.5f, 0, 0);
  a.Advance(0);
  EXPECT_NEAR(AngleBetween(thigh.transform().localRotation, shown), 0.0f, 0.01f) << "no jump";
  EXPECT_TRUE(a.NextState().IsName("Idle"));
  w.Frames(9, kSixteenth);  // Idle lasts 1 s, so the blend takes 0.5 s
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_NEAR(AngleBetween(thigh.transform().localRotation, Identity()), 0.0f, 0.01f);
}

TEST(Animator, EventFiresOncePerPassAtItsTime) {
  AnimWorld w;
  Animator& a = w.Rig();
  EventProbe& p = w.Probe();
  a.SetBool("moving", true);  // keeps the walk playing
  w.Frames(1);

  // Walk loops every 0.4 s with a step at 0.1 s.
  struct Case {
    const char* name;
    int frames;
    double dt;
    size_t steps;
  };
  const Case cases[] = {
      {"small frames over 1.5 s", 24, kSixteenth, 4},  // 0.1, 0.5, 0.9, 1.3
      {"one frame of 1 s", 1, 1.0, 3},                 // 0.1, 0.5, 0.9
      {"one frame of 0.05 s", 1, 0.05, 0},
      {"one frame of 0.3 s", 1, 0.3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a.Play("Walk");
    p.calls.clear();
    w.Frames(c.frames, c.dt);
    EXPECT_EQ(p.Count("Step"), c.steps);
  }

  // A clip that plays once: a long frame skips past all three events, each fires once.
  a.SetBool("moving", false);
  a.Play("Punch");
  p.calls.clear();
  w.Frames(1, 2.0);
  EXPECT_EQ(p.calls, (std::vector<std::string>{"Begin", "Hit(7)", "ClearTrigger"}));
  w.Frames(30);
  EXPECT_EQ(p.calls.size(), 3u);

  // An event nobody takes is logged once.
  LogCapture log;
  a.Play("HighKick");
  w.Frames(1, 2.5);
  a.Play("HighKick");
  w.Frames(1, 2.5);
  EXPECT_EQ(log.Count("no component takes the animation event \"Nobody\""), 1u);
}

TEST(Animator, LayerAboveOverridesOnlyTheBonesItAnimatesByItsWeight) {
  AnimWorld w;
  Animator& a = w.Rig();
  Object& arm = w.Bone("Arm.R");
  Object& spine = w.Bone("Spine");
  ASSERT_EQ(a.LayerCount(), 2);
  a.Play("Idle", 0, 0.5f);
  a.Play("Wave", 1);
  a.Advance(0);
  // The wave holds 90 degrees about z on a layer of weight 0.5; the base layer's spine stays.
  EXPECT_NEAR(AngleBetween(arm.transform().localRotation, EulerDegrees({0, 0, 45})), 0.0f, 0.01f);
  EXPECT_NEAR(AngleBetween(spine.transform().localRotation, EulerDegrees({0, 45, 0})), 0.0f, 0.01f);
  a.Play("Rest", 1);
  a.Advance(0);
  EXPECT_NEAR(AngleBetween(arm.transform().localRotation, Identity()), 0.0f, 0.01f);
  EXPECT_NEAR(AngleBetween(spine.transform().localRotation, EulerDegrees({0, 45, 0})), 0.0f, 0.01f);
}

}  // namespace
}  // namespace rf::test
