// The game's own scenes, stepped by today's solver and by the baseline (the drive joint and
// solver as they were before the block solver, kept in BaselineJoint) in turns in one run:
//   RumbleOverBaseline   "Beta" as the rumble builds it: the player, 8 enemies (a mod whose one
//                        level brings 8) and the punching bag, played headless for 5 s so that
//                        the enemies have closed in and trade punches
//   SandboxOverBaseline  "Sandbox" after 8 s: its character, the cannon's balls, the props
// The scene's physics world is copied twice at that moment, and one copy's joints are put on the
// baseline; both copies are stepped from the same state without the game's logic (the drives hold
// the goals the game last set, the carriers stand where they are), at the game's 50 steps a second.
// The world settings are today's on both sides (no predictive contacts without a continuous
// body), so the two differ in the joints and their solver only.
// Counters per side: µs per step and per ragdoll-step (the fighters: the player and the enemies in
// the rumble, the character in the sandbox), today's time over the baseline's, and whether the
// joints held after the run: the driven joints' mean angle from their goals (degrees), the mean gap
// between the anchors of the locked joints (mm), the moving bodies' mean sinking (cm).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "app/Game.h"
#include "bench/common/StepTimer.h"
#include "bench/physics/WorldCopy.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/input/InputSystem.h"
#include "runtime/physics/PhysicsSystem.h"
#include "rumble/GameManagerNew.h"

namespace rf {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kStep = 1.0f / 50;
constexpr int kWarmSteps = 60;

// A scene of the real game, headless over the shipped content, played for a while, with its
// physics world copied twice. Returns false when the scene did not start as expected.
struct GameScene {
  std::unique_ptr<PhysicsWorld> today, baseline;
  int ragdolls = 0;

  bool Build(const char* scene, const std::vector<std::string>& mods, int frames) {
    SetLogToStderr(false);
    Input().Reset();
    const auto prefs = std::filesystem::temp_directory_path() /
                       ("ragfight_bench_scene_" + std::to_string(::getpid()) + ".json");
    app::AppOptions o;
    o.headless = true;
    o.scene = scene;
    o.content = RAGFIGHT_CONTENT_DIR;
    o.mods = mods;
    o.prefs = prefs.string();
    bool ok = false;
    {
      app::Game game(o);
      if (game.Start() == 0) {
        for (int i = 0; i < frames; ++i) game.engine().Frame(kFrame);
        if (PhysicsSystem* physics = PhysicsSystem::Current()) {
          const GameManagerNew* gm = GameManagerNew::gameManager;
          ragdolls = gm ? 1 + static_cast<int>(gm->enemies.size()) : 1;
          today = bench::CopyWorld(physics->world());
          baseline = bench::CopyWorld(physics->world());
          ok = true;
        }
      }
    }
    std::filesystem::remove(prefs);
    return ok;
  }
};

void Report(benchmark::State& state, const char* side, double seconds, double steps, int ragdolls,
            const bench::JointCheck& c) {
  const std::string s = side;
  state.counters[s + " us/step"] = 1e6 * seconds / steps;
  state.counters[s + " us/ragdoll-step"] = 1e6 * seconds / steps / ragdolls;
  state.counters[s + " poseErrorDeg"] = c.poseErrorDeg;
  state.counters[s + " anchorGapMm"] = 1e3 * c.anchorGap;
  state.counters[s + " sinkCm"] = 1e2 * c.sink;
}

void SceneOverBaseline(benchmark::State& state, const char* scene, const std::vector<std::string>& mods,
                       int frames, int expectRagdolls) {
  GameScene g;
  if (!g.Build(scene, mods, frames) || g.ragdolls != expectRagdolls) {
    state.SkipWithError((std::string(scene) + " did not start as expected").c_str());
    return;
  }
  bench::BaselineJoints onBaseline(*g.baseline);
  bench::WorldCheck todayCheck, baselineCheck;
  todayCheck.Mark(*g.today);
  baselineCheck.Mark(*g.baseline);
  for (int i = 0; i < kWarmSteps; ++i) {
    g.today->Step(kStep);
    g.baseline->Step(kStep);
  }
  const bench::InTurns t =
      bench::TimeInTurns(state, [&] { g.today->Step(kStep); }, [&] { g.baseline->Step(kStep); });
  const double todaySeconds = t.first, baselineSeconds = t.second;
  const double steps = static_cast<double>(state.iterations());
  Report(state, "layer", todaySeconds, steps, g.ragdolls, todayCheck.Read(*g.today));
  Report(state, "baseline", baselineSeconds, steps, g.ragdolls, baselineCheck.Read(*g.baseline));
  state.counters["layer/baseline"] = todaySeconds / baselineSeconds;
  state.counters["ragdolls"] = g.ragdolls;
}

void BM_RumbleOverBaseline(benchmark::State& state) {
  SceneOverBaseline(state, "Beta", {RAGFIGHT_BENCH_RUMBLE_MOD}, 300, 9);
}
void BM_SandboxOverBaseline(benchmark::State& state) { SceneOverBaseline(state, "Sandbox", {}, 480, 1); }

BENCHMARK(BM_RumbleOverBaseline)->Unit(benchmark::kMicrosecond)->Iterations(1500);
BENCHMARK(BM_SandboxOverBaseline)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
}  // namespace rf
