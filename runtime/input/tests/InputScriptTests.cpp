/*
 * Checks that input scripts are parsed strictly and played on time. Bad texts go to
 * InputScript::Parse(), which must refuse each with a one-line message naming the place of the
 * fault. Good scripts are attached to an InputSystem inside ScriptRun, which steps frames of 0.02
 * s and writes finger events, button presses and axis changes into one list of lines. The tests
 * compare that whole list, so an event that is missing, extra or in the wrong frame fails them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/input/InputScript.h"
#include "runtime/input/InputSystem.h"

namespace rf {
namespace {

TEST(InputScript, MalformedFilesAreRefusedNamingEntryLineAndField) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;  // the whole message after the file name
  };
  const Case cases[] = {
      {"not JSON", "{\"entries\": [\n  {\"frame\": 1,, }\n]}", "line 2: not valid JSON"},
      {"not an object", "[]", "the file must hold an object with \"entries\""},
      {"no entries", "{}", "field \"entries\": is missing"},
      {"entries not a list", "{\"entries\": 3}", "field \"entries\": must be an array"},
      {"unknown top-level field", "{\"entries\": [], \"speed\": 2}", "field \"speed\": unknown"},
      {"entry not an object", "{\"entries\": [\n 5\n]}", "entry 0 (line 2): must be an object"},
      {"no type", "{\"entries\": [{\"frame\": 1}]}", "entry 0 (line 1), field \"type\": is missing"},
      {"unknown type",
       "{\"entries\": [\n  {\"frame\": 1, \"type\": \"down\", \"x\": 1, \"y\": 2},\n  {\"frame\": 2, \"type\": \"tap\"}\n]}",
       "entry 1 (line 3), field \"type\": unknown type \"tap\""},
      {"no time", "{\"entries\": [{\"type\": \"up\"}]}", "entry 0 (line 1), field \"frame\": is missing"},
      {"frame and time", "{\"entries\": [{\"type\": \"up\", \"frame\": 1, \"time\": 2}]}",
       "entry 0 (line 1), field \"time\": give either"},
      {"negative frame", "{\"entries\": [{\"type\": \"up\", \"frame\": -1}]}", "field \"frame\": must be a whole number"},
      {"fractional frame", "{\"entries\": [{\"type\": \"up\", \"frame\": 1.5}]}", "field \"frame\": must be a whole number"},
      {"time as text", "{\"entries\": [{\"type\": \"up\", \"time\": \"1\"}]}", "field \"time\": must be a number"},
      {"down without y", "{\"entries\": [\n\n  {\"frame\": 3,\n   \"type\": \"down\", \"x\": 10}]}",
       "entry 0 (line 3), field \"y\": is missing"},
      {"x as text", "{\"entries\": [{\"frame\": 3, \"type\": \"move\", \"x\": \"10\", \"y\": 1}]}",
       "field \"x\": must be a number"},
      {"up with only x", "{\"entries\": [{\"frame\": 3, \"type\": \"up\", \"x\": 10}]}", "field \"y\": is missing"},
      {"finger out of range", "{\"entries\": [{\"frame\": 3, \"type\": \"up\", \"finger\": 10}]}",
       "field \"finger\": must be between -9 and 9"},
      {"finger not whole", "{\"entries\": [{\"frame\": 3, \"type\": \"up\", \"finger\": 0.5}]}",
       "field \"finger\": must be an integer"},
      {"axis out of range", "{\"entries\": [{\"time\": 0, \"type\": \"axis\", \"name\": \"Horizontal\", \"value\": 1.5}]}",
       "field \"value\": must be between -1 and 1"},
      {"axis without name", "{\"entries\": [{\"time\": 0, \"type\": \"axis\", \"value\": 1}]}",
       "field \"name\": is missing"},
      {"press with empty name", "{\"entries\": [{\"time\": 0, \"type\": \"press\", \"name\": \"\"}]}",
       "field \"name\": must be a non-empty string"},
      {"click without control", "{\"entries\": [{\"time\": 0, \"type\": \"click\", \"name\": \"Play\"}]}",
       "field \"control\": is missing"},
      {"field of another type", "{\"entries\": [{\"time\": 0, \"type\": \"press\", \"name\": \"LPunch\", \"x\": 1}]}",
       "field \"x\": does not belong to a \"press\" entry"},
      {"typo", "{\"entries\": [{\"fram\": 0, \"time\": 0, \"type\": \"press\", \"name\": \"LPunch\"}]}",
       "field \"fram\": does not belong"},
      {"note not text", "{\"entries\": [{\"time\": 0, \"type\": \"press\", \"name\": \"LPunch\", \"note\": 1}]}",
       "field \"note\": must be a string"},
      {"number beyond a double", "{\"entries\": [\n  {\"time\": 1e400, \"type\": \"up\"}\n]}",
       "line 2: not valid JSON: number overflow parsing '1e400'"},
      {"position beyond a float", "{\"entries\": [{\"frame\": 3, \"type\": \"down\", \"x\": 1e39, \"y\": 1}]}",
       "entry 0 (line 1), field \"x\": is too large for a screen position"},
      {"lines count past strings holding brackets",
       "{\"note\": \"[x] {y}\", \"entries\": [\n {\"time\": 0, \"type\": \"press\", \"name\": \"a]\", \"note\": \"},{\"},\n"
       " {\"time\": 0, \"type\": \"press\"}\n]}",
       "entry 1 (line 3), field \"name\": is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputScriptResult r = InputScript::Parse(c.text, "bug.json");
    ASSERT_FALSE(r);
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the file name.
    EXPECT_EQ(r.error.rfind("input script \"bug.json\": ", 0), 0u) << r.error;
    // The expected text may stand anywhere in the message, so a row can leave out the entry prefix
    // or the tail.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line: " << r.error;
  }
}

TEST(InputScript, LoadsAFileAndNamesAMissingOne) {
  const auto path = std::filesystem::temp_directory_path() / ("rf_input_" + std::to_string(::getpid()) + ".json");
  std::ofstream(path) << R"({"note": "a demo", "entries": [{"frame": 1, "type": "press", "name": "LKick"}]})";
  InputScriptResult r = InputScript::Load(path.string());
  // Removed before the assertions, so a failing one leaves no file behind; the same path then
  // serves as the missing file below.
  std::filesystem::remove(path);
  ASSERT_TRUE(r) << r.error;
  ASSERT_EQ(r.script->Entries().size(), 1u);
  EXPECT_EQ(r.script->Entries()[0].kind, InputScript::Kind::Press);
  EXPECT_EQ(r.script->Entries()[0].line, 1);

  InputScriptResult missing = InputScript::Load(path.string());
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("cannot be opened"), std::string::npos);
}

// Runs frames of 1/50 s and writes what the game would see each frame.
struct ScriptRun {
  // Its own InputSystem, not the shared Input(), so runs do not affect each other.
  InputSystem input;
  std::vector<std::string> events;
  long long frame = 0;

  // The handlers capture this, so a ScriptRun must stay where it was built and not be copied or
  // moved.
  ScriptRun() {
    auto& t = input.Touch();
    t.Subscribe(TouchInput::Event::Down, [this](const TouchFinger& f) { Add("down", f); });
    t.Subscribe(TouchInput::Event::Up, [this](const TouchFinger& f) { Add("up", f); });
    // Updates repeat in each frame a finger is held, so only those of finger 1 are written, to
    // keep the expected lists short.
    t.Subscribe(TouchInput::Event::Update, [this](const TouchFinger& f) {
      if (f.index == 1) Add("update", f);
    });
  }
  void Add(const char* what, const TouchFinger& f) {
    events.push_back(std::to_string(frame) + " " + what + " " + std::to_string(f.index) + " " +
                     std::to_string(static_cast<int>(f.screenPosition.x)) + "," +
                     std::to_string(static_cast<int>(f.screenPosition.y)) + (f.isOverGui ? " gui" : ""));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      // Frame n runs at n × 0.02 s: the first is frame 1 at 0.02 s, and 0.1 s falls on frame 5.
      // Finger handlers run inside this call, so their lines come before the button and axis lines
      // of the same frame.
      input.BeginFrame(frame, frame * 0.02);
      auto& v = input.Virtual();
      for (const char* b : {"LPunch", "RPunch", "LKick", "RKick"})
        if (v.GetButtonDown(b)) events.push_back(std::to_string(frame) + " " + b);
      const float h = v.GetAxis("Horizontal");
      // Only a change is written. Four characters are kept, so −0.5 reads "-0.5" and 0 reads
      // "0.00".
      if (h != lastAxis) events.push_back(std::to_string(frame) + " Horizontal " + std::to_string(h).substr(0, 4));
      lastAxis = h;
    }
  }
  float lastAxis = 0;
};

TEST(InputScript, TimelinePlaysTheRightEventsAtTheRightFrames) {
  // Entries need not stand in order of time: the axis entry at 0.06 s plays in frame 3 though it
  // follows one for frame 5. A time between two frames waits for the later one, so 0.141 s, just
  // past frame 7 at 0.14 s, plays in frame 8. LPunch is released in frame 6 because a press of a
  // button still held would not show in frame 7.
  const char* text = R"({"entries": [
    {"frame": 2, "type": "down", "finger": 1, "x": 900, "y": 400},
    {"frame": 3, "type": "move", "finger": 1, "x": 950, "y": 410},
    {"frame": 5, "type": "up", "finger": 1},
    {"time": 0.06, "type": "axis", "name": "Horizontal", "value": -0.5},
    {"time": 0.1, "type": "press", "name": "LPunch"},
    {"time": 0.1, "type": "press", "name": "RKick"},
    {"frame": 6, "type": "release", "name": "LPunch"},
    {"frame": 7, "type": "press", "name": "LPunch", "note": "a second punch"},
    {"time": 0.141, "type": "axis", "name": "Horizontal", "value": 0},
    {"frame": 9, "type": "click", "control": "PlayButton"},
    {"frame": 9, "type": "down", "finger": 2, "x": 1, "y": 1},
    {"frame": 9, "type": "up", "finger": 2, "x": 3, "y": 3},
    {"frame": 11, "type": "click", "control": "Nowhere"},
    {"frame": 11, "type": "up", "finger": 4}
  ]})";
  InputScriptResult r = InputScript::Parse(text, "timeline.json");
  ASSERT_TRUE(r) << r.error;
  ScriptRun run;
  // The band from 600 to 700 covers PlayButton at x 640, so the click is marked "gui"; fingers 1
  // and 2 stay outside it.
  run.input.Touch().SetHitTest([](Vec2 p) { return p.x > 600 && p.x < 700; });
  run.input.SetControlLocator([](std::string_view name) -> std::optional<Vec2> {
    if (name == "PlayButton") return Vec2(640, 360);
    return std::nullopt;
  });
  // The script is moved out of the result, so from here on it is reached through
  // run.input.Script().
  run.input.AttachScript(std::move(*r.script));
  // Capturing starts before the frames run, because the two warnings are logged while frame 11
  // plays.
  LogCapture log;
  run.Frames(12);
  // The click puts finger 0 down on the control in frame 9 and lifts it in frame 10, while finger
  // 2 goes down and up within frame 9. The release in frame 6 and the skipped entries of frame 11
  // leave no line.
  const std::vector<std::string> expected = {
      "2 down 1 900,400",     "2 update 1 900,400", "3 update 1 950,410", "3 Horizontal -0.5",
      "4 update 1 950,410",   "5 up 1 950,410",     "5 LPunch",           "5 RKick",
      "7 LPunch",             "8 Horizontal 0.00",  "9 down 0 640,360 gui", "9 down 2 1,1",
      "9 up 2 3,3",           "10 up 0 640,360 gui",
  };
  EXPECT_EQ(run.events, expected);
  EXPECT_TRUE(run.input.Script()->Finished());
  EXPECT_TRUE(log.Contains("input script \"timeline.json\": entry 12 (line 14): no on-screen control named \"Nowhere\""));
  EXPECT_TRUE(log.Contains("entry 13 (line 15): finger 4 is not down; up skipped"));
  // Presses the script never released are still held.
  EXPECT_TRUE(run.input.Virtual().GetButton("LPunch"));
  EXPECT_TRUE(run.input.Virtual().GetButton("RKick"));
}

TEST(InputScript, AScriptedRunIgnoresTheDevices) {
  ScriptRun run;
  RawInput raw;
  raw.mousePresent = true;
  raw.mouseLeftDown = true;
  raw.keysDown[keys::kD] = true;
  raw.keysDown[keys::kU] = true;
  // raw is captured by reference and copied out whole at each sample, so the mouse button and keys
  // stay down for the entire run.
  run.input.SetRawSource([&](RawInput& out) { out = raw; });
  run.Frames(2);  // the devices drive until a script comes
  run.input.AttachScript(*InputScript::Parse(R"({"entries": [
      {"frame": 4, "type": "press", "name": "RPunch"}]})", "s.json").script);
  run.Frames(3);
  // Frame 2 adds nothing, as the holds are neither new presses nor axis changes. Once the script
  // is attached, frame 3 lets go of the finger and the axis although the devices still report them
  // down, and only the script's press follows.
  const std::vector<std::string> expected = {"1 down 0 0,0", "1 LPunch", "1 Horizontal 1.00", "3 up 0 0,0",
                                             "3 Horizontal 0.00", "4 RPunch"};
  EXPECT_EQ(run.events, expected);
}

}  // namespace
}  // namespace rf
