// Input in a running headless engine: the script plays before the frame's handlers, so a
// component sees fingers and presses in the frame the script names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "runtime/core/Engine.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/core/Time.h"
#include "runtime/input/InputFrameSystem.h"
#include "runtime/input/InputSystem.h"

namespace fs = std::filesystem;

namespace rf {
namespace {

// The scene creates the probe, so the test has no pointer to it; this shared list carries what the
// probe saw back to the test body.
std::vector<std::string>& Seen() {
  static std::vector<std::string> seen;
  return seen;
}

// Listens to fingers while enabled and polls the strike buttons every frame.
class InputProbe : public Component {
  RF_COMPONENT(InputProbe)
 public:
  static void Describe(TypeBuilder<InputProbe>&) {}
  void OnEnable() override {
    // The ids are kept so that OnDisable() can remove these same handlers.
    down_ = Input().Touch().Subscribe(TouchInput::Event::Down, [](const TouchFinger& f) {
      Seen().push_back(std::to_string(Time::FrameCount()) + " down " + std::to_string(f.index));
    });
    up_ = Input().Touch().Subscribe(TouchInput::Event::Up, [](const TouchFinger& f) {
      Seen().push_back(std::to_string(Time::FrameCount()) + " up " + std::to_string(f.index));
    });
  }
  void OnDisable() override {
    Input().Touch().Unsubscribe(down_);
    Input().Touch().Unsubscribe(up_);
  }
  void OnFrame() override {
    // The finger count goes into the line to show that the frame's finger events had already been
    // handled when OnFrame() ran.
    if (Input().Virtual().GetButtonDown("LPunch"))
      Seen().push_back(std::to_string(Time::FrameCount()) + " LPunch fingers=" +
                       std::to_string(Input().Touch().FingerCount()));
  }

 private:
  int down_ = 0, up_ = 0;
};

struct InputWorld {
  fs::path root;
  std::unique_ptr<Engine> engine;
  explicit InputWorld(const std::string& script) {
    // The process id keeps test processes running side by side out of each other's folders.
    root = fs::temp_directory_path() / ("rf_input_world_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    std::ofstream(root / "build.json") << R"({"scenes": ["Pad"]})";
    std::ofstream(root / "scenes/Pad.json") << R"({"objects": [{"name": "P", "components": [{"type": "InputProbe"}]}]})";
    std::ofstream(root / "script.json") << script;
    // The scene file names the component by its type, so the type is registered before a test
    // loads the scene.
    TypeRegistry::AddComponent<InputProbe>();
    EngineOptions o;
    o.contentRoot = root.string();
    engine = std::make_unique<Engine>(o);
    Seen().clear();
  }
  ~InputWorld() {
    // The engine goes first, while the input its components use is still as they left it. Input()
    // is shared between tests, so the script and state are then cleared for the next one.
    engine.reset();
    Input().DetachScript();
    Input().Reset();
    fs::remove_all(root);
  }
  std::string Script() const { return (root / "script.json").string(); }
};

TEST(InputFrameSystem, ScriptedInputReachesHandlersInTheFrameItNames) {
  // The release in frame 4 lets the press at 0.1 s count as a new one. In both punch frames the
  // finger event comes before the poll, so the count reads 1 in frame 3 and already 0 in frame 5.
  InputWorld w(R"({"entries": [
      {"frame": 3, "type": "down", "finger": 0, "x": 10, "y": 10},
      {"frame": 3, "type": "press", "name": "LPunch"},
      {"frame": 4, "type": "release", "name": "LPunch"},
      {"time": 0.1, "type": "up", "finger": 0},
      {"time": 0.1, "type": "press", "name": "LPunch"}]})");
  std::string error;
  ASSERT_TRUE(InstallInput(*w.engine, w.Script(), &error)) << error;
  ASSERT_TRUE(w.engine->LoadSceneNow("Pad"));
  w.engine->RunFrames(8, 1.0 / 50);
  // 0.1 s of game time is reached at frame 5 with 1/50 s frames.
  const std::vector<std::string> expected = {"3 down 0", "3 LPunch fingers=1", "5 up 0", "5 LPunch fingers=0"};
  EXPECT_EQ(Seen(), expected);
}

TEST(InputFrameSystem, ARefusedScriptStopsTheStart) {
  InputWorld w(R"({"entries": [{"frame": 3, "type": "down", "x": 10}]})");
  std::string error;
  EXPECT_FALSE(InstallInput(*w.engine, w.Script(), &error));
  EXPECT_NE(error.find("entry 0 (line 1), field \"y\": is missing"), std::string::npos) << error;
  // A refused script must not stay attached, or later frames would play it.
  EXPECT_EQ(Input().Script(), nullptr);
}

}  // namespace
}  // namespace rf
