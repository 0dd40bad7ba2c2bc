/*
 * Checks the touch, virtual-input, joystick and input-system code by feeding made-up device state
 * and comparing what comes out. The lower-level tests feed a TouchInput, VirtualInput or
 * FixedJoystickModel directly and then call Deliver or Latch to end a frame. The InputSystem tests
 * go through BeginFrame, either with a RawInput that the test edits between frames or with touch
 * events. Finger events are collected as text by FingerLog, so one comparison covers their order,
 * positions, control flag and finger count. Rows and steps within a test mostly share one object,
 * so their order matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/input/FixedJoystickModel.h"
#include "runtime/input/InputSystem.h"
#include "runtime/input/TouchInput.h"
#include "runtime/input/VirtualInput.h"

namespace rf {
namespace {

// Writes every finger event as "down 0 (10,20) gui n=1".
struct FingerLog {
  // Held by reference so that Add can ask for the live finger count in the middle of a delivery.
  TouchInput& touch;
  std::vector<std::string> lines;
  int ids[3] = {};

  // The three handlers capture this, so the log must stay at its address and must exist whenever
  // the touch input delivers.
  explicit FingerLog(TouchInput& t) : touch(t) {
    ids[0] = t.Subscribe(TouchInput::Event::Down, [this](const TouchFinger& f) { Add("down", f); });
    ids[1] = t.Subscribe(TouchInput::Event::Update, [this](const TouchFinger& f) { Add("update", f); });
    ids[2] = t.Subscribe(TouchInput::Event::Up, [this](const TouchFinger& f) { Add("up", f); });
  }
  // The count is read while the event is being delivered: a "down" already includes its own finger
  // and an "up" no longer does. Positions are cut to whole pixels, so the tests feed whole
  // numbers.
  void Add(const char* what, const TouchFinger& f) {
    lines.push_back(std::string(what) + " " + std::to_string(f.index) + " (" +
                    std::to_string(static_cast<int>(f.screenPosition.x)) + "," +
                    std::to_string(static_cast<int>(f.screenPosition.y)) + ")" + (f.isOverGui ? " gui" : "") +
                    " n=" + std::to_string(touch.FingerCount()));
  }
  // Leaves the log empty, so a comparison covers only the events since the previous Take.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

using Lines = std::vector<std::string>;

TEST(TouchInput, DownUpdateUpSequencingAndCounts) {
  TouchInput touch;
  FingerLog log(touch);

  // Feeding alone logs nothing; Deliver reports the down and, as the finger is still held, an
  // update in the same frame.
  touch.FeedDown(0, {100, 50});
  touch.Deliver();
  EXPECT_EQ(log.Take(), (Lines{"down 0 (100,50) n=1", "update 0 (100,50) n=1"}));

  touch.Deliver();  // held, not moved: still updated every frame
  EXPECT_EQ(log.Take(), (Lines{"update 0 (100,50) n=1"}));

  // The move is fed first, yet the down of finger 1 is logged first: a move only changes the
  // position that the later update reports. That is also why finger 0's update already says n=2.
  touch.FeedMove(0, {120, 60});
  touch.FeedDown(1, {900, 300});
  touch.Deliver();
  EXPECT_EQ(log.Take(), (Lines{"down 1 (900,300) n=2", "update 0 (120,60) n=2", "update 1 (900,300) n=2"}));
  EXPECT_EQ(touch.FingerCount(), 2);

  touch.FeedUp(0);  // at its last position
  touch.Deliver();
  EXPECT_EQ(log.Take(), (Lines{"up 0 (120,60) n=1", "update 1 (900,300) n=1"}));

  // An up may bring its own position. The finger goes from (900,300) straight to an up at
  // (950,310), with no update in between.
  touch.FeedUp(1, {950, 310});
  touch.Deliver();
  EXPECT_EQ(log.Take(), (Lines{"up 1 (950,310) n=0"}));
  EXPECT_EQ(touch.FingerCount(), 0);
  EXPECT_EQ(touch.Finger(1), nullptr);

  // A tap within one frame: down and up, no update. Strays are ignored; a second down moves.
  touch.FeedDown(3, {5, 5});
  touch.FeedUp(3);
  touch.FeedMove(7, {1, 1});
  touch.FeedUp(8);
  touch.Deliver();
  EXPECT_EQ(log.Take(), (Lines{"down 3 (5,5) n=1", "up 3 (5,5) n=0"}));
  // Negative indices are valid fingers. The down keeps the position it was fed with, (10,10),
  // while the second down shows only in the update, at (20,20).
  touch.FeedDown(-2, {10, 10});
  touch.FeedDown(-2, {20, 20});
  touch.Deliver();
  EXPECT_EQ(log.Take(), (Lines{"down -2 (10,10) n=1", "update -2 (20,20) n=1"}));
}

TEST(TouchInput, OverAControlIsJudgedAtEachEventFromThePosition) {
  TouchInput touch;
  FingerLog log(touch);
  // A button from x 100 to 200.
  touch.SetHitTest([](Vec2 p) { return p.x >= 100 && p.x < 200; });
  // The expected flags follow the position: 150 is on the button, 250 is off it, and 199 is on it
  // again because the range excludes 200 but not 199. A flag remembered from the down would
  // wrongly mark the update at 250.
  touch.FeedDown(0, {150, 10});
  touch.Deliver();
  touch.FeedMove(0, {250, 10});
  touch.Deliver();
  touch.FeedUp(0, {199, 10});
  touch.Deliver();
  EXPECT_EQ(log.Take(), (Lines{"down 0 (150,10) gui n=1", "update 0 (150,10) gui n=1", "update 0 (250,10) n=1",
                               "up 0 (199,10) gui n=0"}));
}

TEST(TouchInput, HandlersMaySubscribeAndUnsubscribeWhileBeingCalled) {
  TouchInput touch;
  std::vector<std::string> calls;
  int self = 0, added = 0;
  // self is captured by reference because the handler needs the id that this very call returns; it
  // is assigned before anything is delivered.
  self = touch.Subscribe(TouchInput::Event::Down, [&](const TouchFinger&) {
    calls.push_back("first");
    touch.Unsubscribe(self);  // a component disabling itself
    added = touch.Subscribe(TouchInput::Event::Down, [&](const TouchFinger&) { calls.push_back("added"); });
  });
  touch.Subscribe(TouchInput::Event::Down, [&](const TouchFinger&) { calls.push_back("second"); });
  touch.FeedDown(0, {0, 0});
  touch.Deliver();
  EXPECT_EQ(calls, (Lines{"first", "second"}));  // the new one waits for the next event
  // calls is not cleared, so the expected list starts with the two entries of the first event.
  // "first" has gone, and "added" runs after "second" because it subscribed later.
  touch.FeedDown(1, {0, 0});
  touch.Deliver();
  EXPECT_EQ(calls, (Lines{"first", "second", "second", "added"}));
  EXPECT_EQ(touch.HandlerCount(), 2u);
  // Removing the same id twice must not take another handler with it: the count drops from 2 to 1,
  // not to 0.
  touch.Unsubscribe(added);
  touch.Unsubscribe(added);
  EXPECT_EQ(touch.HandlerCount(), 1u);
}

TEST(VirtualInput, WentDownLastsExactlyTheFrameAfterThePress) {
  VirtualInput in;
  // Frame by frame: what happens before the frame's Latch, and the expected went-down after it.
  struct Step {
    const char* what;
    // A plain function pointer, so the lambdas in the table can't capture anything and work only
    // on the object passed in.
    void (*act)(VirtualInput&);
    bool down;
    bool held;
  };
  // All rows act on the same object, and each starts from the holds the row before it left. Moving
  // or removing a row changes what the later ones should expect.
  const Step steps[] = {
      {"idle", [](VirtualInput&) {}, false, false},
      {"press", [](VirtualInput& v) { v.PressButton("LPunch"); }, true, true},
      {"still held", [](VirtualInput&) {}, false, true},
      {"pressed again while held (repeat)", [](VirtualInput& v) { v.PressButton("LPunch"); }, false, true},
      {"another feed joins the hold", [](VirtualInput& v) { v.PressButton("LPunch", InputFeed::Keyboard); }, false, true},
      {"first feed lets go, second holds", [](VirtualInput& v) { v.ReleaseButton("LPunch"); }, false, true},
      {"all released", [](VirtualInput& v) { v.ReleaseButton("LPunch", InputFeed::Keyboard); }, false, false},
      {"press and release within one frame",
       [](VirtualInput& v) {
         // The release must not cancel the press: after the Latch the button went down although
         // nothing holds it any more.
         v.PressButton("LPunch");
         v.ReleaseButton("LPunch");
       },
       true, false},
      {"after the quick tap", [](VirtualInput&) {}, false, false},
  };
  int frame = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "frame " << ++frame << ": " << s.what);
    s.act(in);
    in.Latch();
    EXPECT_EQ(in.GetButtonDown("LPunch"), s.down);
    EXPECT_EQ(in.GetButton("LPunch"), s.held);
    EXPECT_FALSE(in.GetButtonDown("RPunch"));
  }
  // A press in the middle of a frame shows in the next frame only.
  in.PressButton("RKick");
  // The press is recorded at once but stays unpublished until the next Latch.
  EXPECT_FALSE(in.GetButtonDown("RKick"));
  in.Latch();
  EXPECT_TRUE(in.GetButtonDown("RKick"));
  in.Latch();
  EXPECT_FALSE(in.GetButtonDown("RKick"));
}

TEST(VirtualInput, AxisReadsTheStrongestFeedAndUnknownNamesLogOnce) {
  VirtualInput in;
  EXPECT_EQ(in.GetAxis("Horizontal"), 0);
  in.SetAxis("Horizontal", 0.4f);
  // The larger magnitude wins with its sign kept: 0.4 and -0.7 give -0.7, not their sum of -0.3.
  in.SetAxis("Horizontal", -0.7f, InputFeed::Keyboard);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), -0.7f);
  // Zeroing the keyboard's value uncovers the 0.4 that the controls' feed kept all along.
  in.SetAxis("Horizontal", 0, InputFeed::Keyboard);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.4f);
  in.SetAxis("Horizontal", 3);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1);
  // A NaN leaves the stored value alone, so the axis still reads the 1 that 3 was clamped to.
  in.SetAxis("Horizontal", std::nanf(""));
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1);
  in.ClearFeed(InputFeed::Controls);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0);

  // Capturing starts here, so only the lookups of the undefined "Jump" are counted. The repeated
  // GetButtonDown adds no line.
  LogCapture log;
  EXPECT_EQ(in.GetAxis("Jump"), 0);
  EXPECT_FALSE(in.GetButtonDown("Jump"));
  EXPECT_FALSE(in.GetButtonDown("Jump"));
  EXPECT_EQ(log.Count("no virtual"), 2u);  // once as an axis, once as a button
  EXPECT_TRUE(log.Contains("input: no virtual axis named \"Jump\""));
  in.SetAxis("Tilt", 0.5f);  // content may define further names
  EXPECT_FLOAT_EQ(in.GetAxis("Tilt"), 0.5f);
}

TEST(FixedJoystickModel, OffsetToValues) {
  JoystickSettings plain;  // radius 100, dead zone 0.1
  JoystickSettings horizontal;
  horizontal.axes = JoystickAxes::Horizontal;
  JoystickSettings snapped;
  snapped.snapX = snapped.snapY = true;
  struct Case {
    const char* name;
    Vec2 offset;  // screen pixels, y down
    const JoystickSettings* s;
    Vec2 values;
  };
  // The dead zone is judged on the length of the offset: {8, 8} is about 11.3 pixels, or 0.113 of
  // the radius, so it passes 0.1 although each axis is only 0.08. With horizontal axes y is
  // dropped before that test, so {5, -90} counts as 0.05 and reads zero.
  const Case cases[] = {
      {"centre", {0, 0}, &plain, {0, 0}},
      {"half right", {50, 0}, &plain, {0.5f, 0}},
      {"full left", {-100, 0}, &plain, {-1, 0}},
      {"beyond the rim is cut to it", {300, 0}, &plain, {1, 0}},
      {"up on screen reads positive", {0, -100}, &plain, {0, 1}},
      {"down reads negative", {0, 40}, &plain, {0, -0.4f}},
      {"diagonal beyond the rim keeps length 1", {200, -200}, &plain, {0.70710677f, 0.70710677f}},
      {"inside the dead zone", {9, 0}, &plain, {0, 0}},
      {"small on both axes but past the dead zone together", {8, 8}, &plain, {0.08f, -0.08f}},
      {"horizontal only drops y", {30, -90}, &horizontal, {0.3f, 0}},
      {"horizontal only: vertical push is dead", {5, -90}, &horizontal, {0, 0}},
      {"snapped", {40, -5}, &snapped, {1, 0}},
      {"snapped diagonal", {-40, 30}, &snapped, {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 v = FixedJoystickModel::Values(c.offset, *c.s);
    EXPECT_NEAR(v.x, c.values.x, 1e-5);
    EXPECT_NEAR(v.y, c.values.y, 1e-5);
  }

  FixedJoystickModel stick;
  stick.centre = {200, 500};
  stick.Drag({300, 500});  // not held: ignored
  EXPECT_EQ(stick.Horizontal(), 0);
  // A press takes effect without a drag: (250 - 200) / 100 gives 0.5.
  stick.Press({250, 500});
  EXPECT_FLOAT_EQ(stick.Horizontal(), 0.5f);
  // The offset (0, 300) is cut to the radius, so the handle sits at (0, 100). Screen y grows
  // downward, hence -1.
  stick.Drag({200, 800});
  EXPECT_FLOAT_EQ(stick.Vertical(), -1);
  EXPECT_EQ(stick.HandleOffset(), Vec2(0, 100));
  stick.Release();
  EXPECT_EQ(stick.Direction(), Vec2(0, 0));
  EXPECT_EQ(stick.HandleOffset(), Vec2(0, 0));
}

TEST(InputSystem, DevicesFeedFingersAxesAndButtons) {
  InputSystem input;
  RawInput raw;
  raw.screenWidth = 1081;
  raw.screenHeight = 600;
  raw.mousePresent = true;
  // The source captures raw by reference, so changing raw between steps is how the test moves the
  // devices.
  input.SetRawSource([&](RawInput& out) { out = raw; });
  FingerLog log(input.Touch());
  long long frame = 0;
  // One call is one frame at 60 per second. The counter runs on through the whole test, so frame
  // numbers keep rising.
  auto step = [&] {
    ++frame;
    input.BeginFrame(frame, frame / 60.0);
  };

  // The mouse is finger 0.
  raw.mousePosition = {10, 20};
  // A mouse that is present but not pressed makes no finger events.
  step();
  EXPECT_TRUE(log.Take().empty());
  raw.mouseLeftDown = true;
  step();
  raw.mousePosition = {30, 20};
  step();
  raw.mouseLeftDown = false;
  raw.mousePosition = {40, 20};
  step();
  EXPECT_EQ(log.Take(), (Lines{"down 0 (10,20) n=1", "update 0 (10,20) n=1", "update 0 (30,20) n=1",
                               "up 0 (40,20) n=0"}));
  EXPECT_EQ(input.ScreenWidth(), 1081);

  // Touches take the lowest free finger and keep it.
  raw.touchCount = 2;
  raw.touches[0] = {77, {100, 100}};
  raw.touches[1] = {78, {700, 100}};
  step();
  // Touch 77 disappears and touch 78 slides into array slot 0. Matching goes by id, not by slot,
  // so 78 stays finger 1 and finger 0 goes up at its last position.
  raw.touchCount = 1;
  raw.touches[0] = {78, {710, 100}};
  step();
  EXPECT_EQ(log.Take(), (Lines{"down 0 (100,100) n=1", "down 1 (700,100) n=2", "update 0 (100,100) n=2",
                               "update 1 (700,100) n=2", "up 0 (100,100) n=1", "update 1 (710,100) n=1"}));
  raw.touchCount = 0;
  step();
  // Discards the up of finger 1.
  log.Take();

  // Keyboard: A/D and arrows, W/S and arrows; U, I, J, K strike.
  struct KeyCase {
    std::vector<int> keys;
    float horizontal, vertical;
  };
  const KeyCase keyCases[] = {{{}, 0, 0},
                              {{keys::kD}, 1, 0},
                              {{keys::kRight}, 1, 0},
                              {{keys::kA}, -1, 0},
                              {{keys::kLeft}, -1, 0},
                              {{keys::kA, keys::kD}, 0, 0},
                              {{keys::kLeft, keys::kD}, 0, 0},
                              {{keys::kW}, 0, 1},
                              {{keys::kUp}, 0, 1},
                              {{keys::kS}, 0, -1},
                              {{keys::kDown, keys::kW}, 0, 0},
                              {{keys::kA, keys::kW}, -1, 1}};
  // Opposite directions cancel, even across the two key sets: left arrow with D gives 0.
  for (const KeyCase& k : keyCases) {
    raw.keysDown = {};
    for (int key : k.keys) raw.keysDown[static_cast<size_t>(key)] = true;
    step();
    EXPECT_EQ(input.Virtual().GetAxis("Horizontal"), k.horizontal);
    EXPECT_EQ(input.Virtual().GetAxis("Vertical"), k.vertical);
  }
  raw.keysDown = {};
  const std::pair<int, const char*> strikes[] = {{keys::kU, "LPunch"},      {keys::kI, "RPunch"},
                                                 {keys::kJ, "LKick"},       {keys::kK, "RKick"},
                                                 {keys::kEscape, "Pause"}, {keys::kP, "Pause"}};
  // The first step sees the press and the second the hold. The key is let go before the next row,
  // so the second key for "Pause" makes a fresh press and isn't hidden by the first one's hold.
  for (const auto& [key, name] : strikes) {
    SCOPED_TRACE(name);
    raw.keysDown[static_cast<size_t>(key)] = true;
    step();
    EXPECT_TRUE(input.Virtual().GetButtonDown(name));
    step();
    EXPECT_FALSE(input.Virtual().GetButtonDown(name));
    EXPECT_TRUE(input.Virtual().GetButton(name));
    raw.keysDown[static_cast<size_t>(key)] = false;
    step();
    EXPECT_FALSE(input.Virtual().GetButton(name));
  }

  // Gamepad: left stick with a dead zone, the d-pad, face buttons.
  GamepadState& pad = raw.gamepads[1];
  // The second pad slot is used, so input must not depend on the first slot being connected.
  pad.connected = true;
  // The values fit a dead zone of 0.2 with the rest stretched back to the full range: (0.6 - 0.2)
  // / 0.8 is 0.5. A raw 1.2 still ends at 1.
  const std::pair<float, float> sticks[] = {{0.1f, 0}, {-0.19f, 0}, {0.6f, 0.5f}, {-1, -1}, {1.2f, 1}};
  for (const auto& [x, expected] : sticks) {
    pad.axes[pad::kLeftX] = x;
    step();
    EXPECT_FLOAT_EQ(input.Virtual().GetAxis("Horizontal"), expected) << "stick " << x;
  }
  // The stick is centred first, so the -1 can only come from the d-pad.
  pad.axes[pad::kLeftX] = 0;
  pad.buttons[pad::kDpadLeft] = true;
  step();
  EXPECT_EQ(input.Virtual().GetAxis("Horizontal"), -1);
  pad.buttons[pad::kDpadLeft] = false;
  // The pad's y grows downward, the game's upward; the right stick looks round.
  pad.axes[pad::kLeftY] = -0.6f;
  pad.axes[pad::kRightX] = 1;
  pad.axes[pad::kRightY] = 1;
  step();
  EXPECT_FLOAT_EQ(input.Virtual().GetAxis("Vertical"), 0.5f);
  EXPECT_FLOAT_EQ(input.Virtual().GetAxis("LookHorizontal"), 1);
  EXPECT_FLOAT_EQ(input.Virtual().GetAxis("LookVertical"), -1);
  pad.axes[pad::kLeftY] = pad.axes[pad::kRightX] = pad.axes[pad::kRightY] = 0;
  pad.buttons[pad::kDpadUp] = true;
  step();
  EXPECT_EQ(input.Virtual().GetAxis("Vertical"), 1);
  EXPECT_EQ(input.Virtual().GetAxis("LookHorizontal"), 0);
  pad.buttons[pad::kDpadUp] = false;
  const std::pair<int, const char*> faces[] = {
      {pad::kX, "LPunch"}, {pad::kY, "RPunch"}, {pad::kA, "LKick"}, {pad::kB, "RKick"}};
  for (const auto& [button, name] : faces) {
    SCOPED_TRACE(name);
    pad.buttons[static_cast<size_t>(button)] = true;
    step();
    EXPECT_TRUE(input.Virtual().GetButtonDown(name));
    pad.buttons[static_cast<size_t>(button)] = false;
    step();
    EXPECT_FALSE(input.Virtual().GetButton(name));
  }
  pad.connected = false;
  pad.axes[pad::kLeftX] = 1;  // a disconnected pad is not read
  step();
  EXPECT_EQ(input.Virtual().GetAxis("Horizontal"), 0);
}

TEST(InputSystem, TouchEventsKeepTapsShorterThanAFrame) {
  InputSystem input;
  FingerLog log(input.Touch());
  input.TouchStarted(501, {10, 10});
  input.TouchStarted(502, {20, 10});
  input.TouchEnded(501, {11, 10});  // the first finger tapped between two frames
  input.BeginFrame(1, 0);
  EXPECT_EQ(log.Take(), (Lines{"down 0 (10,10) n=1", "down 1 (20,10) n=2", "up 0 (11,10) n=1",
                               "update 1 (20,10) n=1"}));
  // Finger 0 is now the later of the two to go down, and its update comes after finger 1's:
  // updates follow the order of the downs, not the index.
  input.TouchStarted(503, {30, 10});  // takes the freed finger 0
  input.TouchMoved(502, {25, 15});
  input.TouchMoved(999, {0, 0});  // unknown: ignored
  input.BeginFrame(2, 0);
  EXPECT_EQ(log.Take(), (Lines{"down 0 (30,10) n=2", "update 1 (25,15) n=2", "update 0 (30,10) n=2"}));

  // Ten fingers at most: an eleventh touch is not followed.
  for (long long id = 600; id < 609; ++id) input.TouchStarted(id, {50, 50});
  // Touches 502 and 503 are still down, so of the nine new ones 600 to 607 take fingers 2 to 9,
  // and 608 is the eleventh.
  input.BeginFrame(3, 0);
  EXPECT_EQ(input.Touch().FingerCount(), 10);
  EXPECT_NE(input.Touch().Finger(9), nullptr);
  input.TouchEnded(608, {50, 50});  // the ignored one ends: nothing happens
  for (long long id = 600; id < 608; ++id) input.TouchEnded(id, {50, 50});
  input.BeginFrame(4, 0);
  log.Take();
  // What remains are touches 502 and 503.
  EXPECT_EQ(input.Touch().FingerCount(), 2);

  // A script takes over: the touches are let go and further ones ignored.
  input.AttachScript(*InputScript::Parse(R"({"entries": []})", "empty.json").script);
  // Begun after the script was attached, so it must leave no down event. The log shows only the
  // two older fingers going up, at their last positions.
  input.TouchStarted(504, {40, 10});
  input.BeginFrame(5, 0);
  EXPECT_EQ(log.Take(), (Lines{"up 1 (25,15) n=1", "up 0 (30,10) n=0"}));
  EXPECT_EQ(input.Touch().FingerCount(), 0);
}

TEST(InputSystem, ControlPressesMadeByFingerHandlersShowInTheSameFrame) {
  // An on-screen button reacting to the finger event during the frame's input step.
  InputSystem input;
  // The handler runs inside BeginFrame. The press shows in that same frame only if fingers are
  // delivered before the presses are latched; the other order would delay it by a frame.
  input.Touch().Subscribe(TouchInput::Event::Down, [&](const TouchFinger&) { input.Virtual().PressButton("RPunch"); });
  input.Touch().Subscribe(TouchInput::Event::Up, [&](const TouchFinger&) { input.Virtual().ReleaseButton("RPunch"); });
  input.Touch().FeedDown(0, {1, 1});
  input.BeginFrame(1, 0);
  EXPECT_TRUE(input.Virtual().GetButtonDown("RPunch"));
  // The finger is still down, so the button stays held, but no new down event arrives to press it
  // again.
  input.BeginFrame(2, 0);
  EXPECT_FALSE(input.Virtual().GetButtonDown("RPunch"));
  EXPECT_TRUE(input.Virtual().GetButton("RPunch"));
}

}  // namespace
}  // namespace rf
