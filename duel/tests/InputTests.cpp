// Touch gestures and the stick-and-button input, through the real input system.
#include <vector>

#include "duel/tests/DuelWorld.h"

namespace rf::test {
namespace {

// The player's fighter with touch input, plenty of stamina, and the world's clock at 0.25 s
// (a time that floats hold exactly, so threshold cases land where they say).
struct TouchRig {
  explicit TouchRig(int width = 1280) {
    Input().SetScreenSize(width, 720);
    // Points near the top edge are over an on-screen control.
    Input().Touch().SetHitTest([](Vec2 p) { return p.y < 50; });
    f = world.MakeFighter(false);
    f.root->AddComponent<TouchControl>();
    f.control->maxSTM = 100;
    f.control->curStamina = 100;
    world.engine.Frame(0.25);
  }
  void Down(int finger, float x, double dt, float y = 300) {
    Input().Touch().FeedDown(finger, {x, y});
    world.engine.Frame(dt);
  }
  void Up(int finger, double dt) {
    Input().Touch().FeedUp(finger);
    world.engine.Frame(dt);
  }
  void Wait(double dt) { world.engine.Frame(dt); }

  LogCapture log;
  DuelWorld world;
  Fighter f;
};

// A gesture: each step feeds one finger change that lands `dt` seconds after the previous one.
struct Step {
  enum Kind { Down, Up } kind;
  float x;
  double dt;
};

struct GestureCase {
  const char* name;
  int width;
  std::vector<Step> steps;
  size_t punches, kicks;
  const char* armed;  // the limb path left armed, or null for none
};

TEST(TouchControl, GestureRules) {
  const float L = 200, R = 1000;
  const GestureCase cases[] = {
      {"a short left tap punches left", 1280, {{Step::Down, L, 0.0625}, {Step::Up, L, 0.0625}}, 1, 0, kHandL},
      {"a short right tap punches right", 1280, {{Step::Down, R, 0.0625}, {Step::Up, R, 0.0625}}, 1, 0, kHandR},
      {"a second left tap within 0.3 s kicks with the right foot", 1280,
       {{Step::Down, L, 0.0625}, {Step::Up, L, 0.0625}, {Step::Down, L, 0.0625}, {Step::Up, L, 0.0625}}, 1, 1,
       kFootR},
      {"a third tap within 0.3 s of the first tap kicks again", 1280,
       {{Step::Down, L, 0.0625}, {Step::Up, L, 0.0625}, {Step::Down, L, 0.0625}, {Step::Up, L, 0.0625},
        {Step::Down, L, 0.0625}, {Step::Up, L, 0.0625}},
       1, 2, kFootR},
      {"a tap 0.375 s after the last punch punches again", 1280,
       {{Step::Down, L, 0.0625}, {Step::Up, L, 0.0625}, {Step::Down, L, 0.25}, {Step::Up, L, 0.125}}, 2, 0, kHandL},
      {"a right double tap kicks with the right foot", 1280,
       {{Step::Down, R, 0.0625}, {Step::Up, R, 0.0625}, {Step::Down, R, 0.0625}, {Step::Up, R, 0.0625}}, 1, 1,
       kFootR},
      {"a touch of 0.125 s is a tap", 1280, {{Step::Down, L, 0.0625}, {Step::Up, L, 0.125}}, 1, 0, kHandL},
      {"a touch of exactly 0.15 s is a hold", 1280, {{Step::Down, L, 0.0625}, {Step::Up, L, 0.15}}, 0, 0, nullptr},
      {"W = 1081: x = 540 is on the right half", 1081, {{Step::Down, 540, 0.0625}, {Step::Up, 540, 0.0625}}, 1, 0,
       kHandR},
      {"W = 1081: x = 539 is on the left half", 1081, {{Step::Down, 539, 0.0625}, {Step::Up, 539, 0.0625}}, 1, 0,
       kHandL},
      // The half is judged anew at each event, and the right half never saw a touch down.
      {"a tap that slides to the right half is a right-half hold", 1280,
       {{Step::Down, L, 0.0625}, {Step::Up, R, 0.0625}}, 0, 0, nullptr},
  };
  for (const GestureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TouchRig rig(c.width);
    for (const Step& s : c.steps) {
      if (s.kind == Step::Down) {
        rig.Down(0, s.x, s.dt);
      } else {
        Input().Touch().FeedUp(0, {s.x, 300});
        rig.Wait(s.dt);
      }
    }
    EXPECT_EQ(rig.log.Count("Punching."), c.punches);
    EXPECT_EQ(rig.log.Count("Kicking."), c.kicks);
    for (const char* path : {kHandL, kHandR, kFootL, kFootR})
      EXPECT_EQ(rig.f.Marker(path)->active, c.armed && std::string(c.armed) == path) << path;
  }
}

TEST(TouchControl, ExactlyTheTapTimeIsAHold) {
  // Guards the case above: the two clock readings differ by exactly the threshold.
  EXPECT_EQ(static_cast<float>(0.25 + 0.0625 + double(0.15f)) - 0.3125f, TouchControl::kTapTime);
}

TEST(TouchControl, FingersOverControlsAreIgnoredByAllThreeHandlers) {
  TouchRig rig;
  rig.Down(0, 200, 0.0625, 20);  // over a control
  EXPECT_FALSE(rig.f.control->_backing);
  rig.Wait(0.25);                // updates past the hold time
  EXPECT_FALSE(rig.f.control->_backing);
  rig.Up(0, 0.0625);
  EXPECT_EQ(rig.log.Count("Punching."), 0u);
  EXPECT_EQ(rig.log.Count("Kicking."), 0u);
}

TEST(TouchControl, HoldsWalkAndOnlyTheLeftReleaseStands) {
  TouchRig rig;
  // A finger on a control keeps the controller's no-finger rule away.
  rig.Down(5, 640, 0.0625, 20);

  rig.Down(0, 200, 0.0625);
  EXPECT_TRUE(rig.f.control->_backing) << "walks backward at once";
  rig.f.control->Idle();
  rig.Wait(0.125);  // held 0.125 s: not yet a hold
  EXPECT_FALSE(rig.f.control->_backing);
  rig.Wait(0.0625);  // 0.1875 s: past 0.15 s, walks backward again
  EXPECT_TRUE(rig.f.control->_backing);
  rig.Up(0, 0.0625);
  EXPECT_FALSE(rig.f.control->_backing) << "the left release stands";
  EXPECT_EQ(rig.log.Count("Punching."), 0u) << "a hold does not punch";

  rig.Down(1, 1000, 0.0625);
  EXPECT_TRUE(rig.f.control->_moving) << "walks forward at once";
  rig.f.control->Idle();
  rig.Wait(0.1875);  // held 0.1875 s: the right half waits 0.25 s
  EXPECT_FALSE(rig.f.control->_moving);
  rig.Wait(0.125);  // 0.3125 s
  EXPECT_TRUE(rig.f.control->_moving);
  rig.Up(1, 0.0625);
  EXPECT_TRUE(rig.f.control->_moving) << "the right release does not stand";

  // With no finger left, the controller stops the walk on the next frame.
  rig.Up(5, 0.0625);
  EXPECT_FALSE(rig.f.control->_moving);
  EXPECT_TRUE(rig.f.control->_idle);
}

TEST(TouchControl, ADisabledControlHearsNothing) {
  TouchRig rig;
  rig.f.root->GetComponent<TouchControl>()->SetEnabled(false);
  rig.Down(0, 200, 0.0625);
  rig.Up(0, 0.0625);
  EXPECT_FALSE(rig.f.control->_backing);
  EXPECT_EQ(rig.log.Count("Punching."), 0u);
}

// ---- stick and buttons ----------------------------------------------------------------------
struct ButtonRig {
  ButtonRig() {
    f = world.MakeFighter(false);
    f.root->AddComponent<ButtonControl>();
    f.control->maxSTM = 10;
    f.control->curStamina = 10;
    world.Frames(1);
  }
  LogCapture log;
  DuelWorld world;
  Fighter f;
};

TEST(ButtonControl, TheAxisWalksAndZeroKeepsTheLastDirection) {
  ButtonRig rig;
  VirtualInput& v = Input().Virtual();
  // A finger holds a strike button meanwhile, so the no-finger rule stays out of it.
  Input().Touch().FeedDown(3, {1200, 650});
  v.SetAxis("Horizontal", 0.5f);
  rig.world.Frames(1);
  EXPECT_TRUE(rig.f.control->_moving);
  EXPECT_FALSE(rig.f.control->_backing);
  v.SetAxis("Horizontal", -1);
  rig.world.Frames(1);
  EXPECT_FALSE(rig.f.control->_moving);
  EXPECT_TRUE(rig.f.control->_backing);
  v.SetAxis("Horizontal", 0);
  rig.world.Frames(3);
  EXPECT_TRUE(rig.f.control->_backing) << "the released stick changes nothing";
  EXPECT_FALSE(rig.f.control->_idle);
}

TEST(ButtonControl, BothPunchesInOneFrameRunLeftFirst) {
  ButtonRig rig;
  VirtualInput& v = Input().Virtual();
  const float before = rig.f.control->curStamina;
  v.PressButton("LPunch");
  v.PressButton("RPunch");
  rig.world.Frames(1);
  v.ReleaseButton("LPunch");
  v.ReleaseButton("RPunch");
  EXPECT_EQ(rig.log.Count("Punching."), 2u);
  EXPECT_NEAR(rig.f.control->curStamina, before - 2, 0.05f);
  // The right punch's reset undid the left punch's trigger and marker.
  EXPECT_FALSE(rig.f.Marker(kHandL)->active);
  EXPECT_TRUE(rig.f.Marker(kHandR)->active);
  EXPECT_FALSE(rig.f.animator->GetBool("punchLeft"));
  EXPECT_TRUE(rig.f.animator->GetBool("punchRight"));
  rig.world.Frames(1);
  EXPECT_EQ(rig.log.Count("Punching."), 2u) << "a held button strikes once";
}

TEST(ButtonControl, KickButtonsKick) {
  ButtonRig rig;
  VirtualInput& v = Input().Virtual();
  v.PressButton("LKick");
  rig.world.Frames(1);
  v.ReleaseButton("LKick");
  EXPECT_TRUE(rig.f.animator->GetBool("kickLeft"));
  EXPECT_TRUE(rig.f.Marker(kFootR)->active);
  v.PressButton("RKick");
  rig.world.Frames(1);
  v.ReleaseButton("RKick");
  EXPECT_EQ(rig.log.Count("Kicking."), 2u);
  EXPECT_TRUE(rig.f.animator->GetBool("kickRight"));
  EXPECT_FALSE(rig.f.animator->GetBool("kickLeft"));
}

}  // namespace
}  // namespace rf::test
