// The game's own scenes, stepped by today's solver and by the baseline (the drive joint and
// solver as they were before the block solver, kept in BaselineJoint), side by side in one run:
//   RumbleOverBaseline      "Beta" as the rumble builds it: the player, 8 enemies (a mod whose
//                           one level brings 8) and the punching bag, played headless for 5 s so
//                           that the enemies have closed in and trade punches
//   SandboxOverBaseline     "Sandbox" after 8 s: its character, the cannon's balls, the props
//   RumbleLiveOverBaseline  the same rumble played on: blocks of 50 physics steps, today's and
//                           the baseline's in turns, with the game's logic running (the baseline
//                           joints take the goals the game sets before every step)
// In the first two, the scene's physics world is copied twice at that moment and one copy's
// joints are put on the baseline; both copies are stepped from the same state without the game's
// logic (the drives hold the goals the game last set, the carriers stand where they are), at the
// game's 50 steps a second. The world settings are today's on both sides (no predictive contacts
// without a continuous body), so the two differ in the joints and their solver only.
// Counters per side: µs per step and per ragdoll-step (the fighters: the player and the enemies in
// the rumble, the character in the sandbox), today's time over the baseline's, and whether the
// joints held: the driven joints' mean angle from their goals (degrees), the mean gap between the
// anchors of the locked joints (mm), and for the copies the moving bodies' mean sinking (cm).
// Live, the angle and the gap are read at the end of each block: how closely the joints follow
// what the fight asks of them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/AppOptions.h"
#include "app/Game.h"
#include "bench/common/StepTimer.h"
#include "bench/physics/WorldCopy.h"
#include "bench/rumble/RumbleGame.h"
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

// A scene's physics world copied twice, and its fighters.
struct Copies {
  std::unique_ptr<PhysicsWorld> today, baseline;
  int ragdolls = 0;
  explicit operator bool() const { return today && baseline; }
};

Copies CopiesOf(const PhysicsWorld& world, int ragdolls) {
  return {bench::CopyWorld(world), bench::CopyWorld(world), ragdolls};
}

Copies RumbleCopies() {
  bench::RumbleGame rumble;
  PhysicsSystem* physics = PhysicsSystem::Current();
  if (!rumble.Ok() || !physics) return {};
  return CopiesOf(physics->world(), bench::RumbleGame::Fighters());
}

// The sandbox, headless over the shipped content, after `frames` frames.
Copies SandboxCopies(int frames) {
  SetLogToStderr(false);
  Input().Reset();
  const auto prefs = std::filesystem::temp_directory_path() /
                     ("ragfight_bench_sandbox_scene_" + std::to_string(::getpid()) + ".json");
  app::AppOptions o;
  o.headless = true;
  o.scene = "Sandbox";
  o.content = RAGFIGHT_CONTENT_DIR;
  o.prefs = prefs.string();
  Copies copies;
  {
    app::Game game(o);
    if (game.Start() == 0) {
      for (int i = 0; i < frames; ++i) game.engine().Frame(kFrame);
      if (PhysicsSystem* physics = PhysicsSystem::Current()) copies = CopiesOf(physics->world(), 1);
    }
  }
  std::filesystem::remove(prefs);
  return copies;
}

void Report(benchmark::State& state, const char* side, double seconds, double steps, int ragdolls,
            const bench::JointCheck& c, bool sink) {
  const std::string s = side;
  state.counters[s + " us/step"] = 1e6 * seconds / steps;
  state.counters[s + " us/ragdoll-step"] = 1e6 * seconds / steps / ragdolls;
  state.counters[s + " poseErrorDeg"] = c.poseErrorDeg;
  state.counters[s + " anchorGapMm"] = 1e3 * c.anchorGap;
  if (sink) state.counters[s + " sinkCm"] = 1e2 * c.sink;
}

void CopiesOverBaseline(benchmark::State& state, Copies g, const char* scene) {
  if (!g) {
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
  Report(state, "layer", todaySeconds, steps, g.ragdolls, todayCheck.Read(*g.today), true);
  Report(state, "baseline", baselineSeconds, steps, g.ragdolls, baselineCheck.Read(*g.baseline), true);
  state.counters["layer/baseline"] = todaySeconds / baselineSeconds;
  state.counters["ragdolls"] = g.ragdolls;
}

// Before each physics step (after the game's fixed steps), hands the goals the game set to the
// baseline joints while they stand in.
class SyncBaseline final : public EngineSystem {
 public:
  int Order() const override { return -200000; }  // before the timeline's first probe: untimed
  void FixedStep(float) override {
    if (joints && !joints->Sync()) failed = true;
  }
  bench::BaselineJoints* joints = nullptr;
  bool failed = false;
};

void BM_RumbleLiveOverBaseline(benchmark::State& state) {
  constexpr int kBlock = 50;
  bench::RumbleGame rumble;
  PhysicsSystem* physics = PhysicsSystem::Current();
  if (!rumble.Ok() || !physics) {
    state.SkipWithError("the rumble did not start with the player and 8 enemies");
    return;
  }
  SyncBaseline* sync = rumble.engine().AddSystem(std::make_unique<SyncBaseline>());
  PhysicsWorld& world = physics->world();
  double seconds[2] = {}, steps[2] = {}, blocks[2] = {};
  bench::JointCheck held[2];
  bool baselineFirst = false;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const int side = (k == 0) == baselineFirst ? 1 : 0;  // 1: the baseline
      std::optional<bench::BaselineJoints> swap;
      if (side == 1) sync->joints = &swap.emplace(world);
      rumble.timeline.Reset();
      while (rumble.timeline.steps < kBlock) rumble.Frame();
      sync->joints = nullptr;
      seconds[side] += rumble.timeline.seconds[bench::kPhysics];
      steps[side] += static_cast<double>(rumble.timeline.steps);
      const bench::JointCheck c = bench::WorldCheck{}.Read(world);
      held[side].poseErrorDeg += c.poseErrorDeg;
      held[side].anchorGap += c.anchorGap;
      ++blocks[side];
    }
    baselineFirst = !baselineFirst;
    if (sync->failed) {
      state.SkipWithError("a joint came or went while the baseline stood in");
      return;
    }
  }
  const int fighters = bench::RumbleGame::Fighters();
  for (int side = 0; side < 2; ++side) {
    bench::JointCheck mean{held[side].poseErrorDeg / blocks[side], held[side].anchorGap / blocks[side], 0};
    Report(state, side ? "baseline" : "layer", seconds[side], steps[side], fighters, mean, false);
  }
  state.counters["layer/baseline"] = (seconds[0] / steps[0]) / (seconds[1] / steps[1]);
  state.counters["ragdolls"] = fighters;
}

void BM_RumbleOverBaseline(benchmark::State& state) { CopiesOverBaseline(state, RumbleCopies(), "the rumble"); }
void BM_SandboxOverBaseline(benchmark::State& state) { CopiesOverBaseline(state, SandboxCopies(480), "the sandbox"); }

BENCHMARK(BM_RumbleOverBaseline)->Unit(benchmark::kMicrosecond)->Iterations(1500);
BENCHMARK(BM_SandboxOverBaseline)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_RumbleLiveOverBaseline)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
}  // namespace rf
