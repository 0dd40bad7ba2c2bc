// The rumble's active-ragdoll fighter beside the duel's puppet fighter, in one run on one ground,
// stepped at the game's 50 steps per second:
//   DuelRagdollStep    the physics step of N duel fighters (puppet ragdoll, animated body,
//                      anchor), their muscles run untimed between steps
//   RumbleRagdollStep  the physics step of N standing rumble fighters (fifteen driven bones on a
//                      carrier), their own components run untimed between steps
//   RumbleComponents   the rumble fighters' own components alone: the hand and head followers,
//                      the player input's stick, the set-up's facing and auto punch, the
//                      striking hands' clocks
//   RumblePunch        one frame in which every fighter throws a punch (its tweens, its pushes),
//                      for its allocations once warm
// Counters: ns per ragdoll-step (per fighter per physics step) and heap allocations per step.
#include "bench/common/StepTimer.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "data/DataTypes.h"
#include "ragdoll/Effector.h"
#include "ragdoll/JointFollowAnimRot.h"
#include "ragdoll/PlayerControlNew.h"
#include "ragdoll/RagdollSystem.h"
#include "ragdoll/RagdollTypes.h"
#include "rumble/ActorSetup.h"
#include "rumble/RumbleTypes.h"
#include "runtime/puppet/tests/PuppetWorld.h"
#include "runtime/tween/TweenSystem.h"

namespace rf::test {
namespace {


void RegisterRumble() {
  RegisterDataTypes();
  RegisterRagdollTypes();
  RegisterRumbleTypes();
}

// N fighters of one kind, two metres apart, settled for a second of game time.
struct Stage {
  PuppetWorld world{RegisterRumble};
  std::vector<PuppetController*> puppets;
  std::vector<RagdollSystem*> bodies;
  std::vector<Component*> own;  // the rumble fighters' own components
  std::vector<Effector*> hands;

  Stage(int n, bool rumble) {
    world.frame = kStep;
    world.engine.AddSystem(std::make_unique<TweenSystem>());
    auto controller = Content::Current().Load<AnimatorController>("anims/Fighter");
    std::vector<Object*> roots;
    for (int i = 0; i < n; ++i) {
      const Vec3 at{2.0f * float(i % 8), 0, 2.0f * float(i / 8)};
      if (!rumble) {
        Object& f = world.Spawn("PuppetTest/Rig", at);
        f.GetChild(0)->GetComponent<Animator>()->controller = controller;
        puppets.push_back(&PuppetOf(f));
        continue;
      }
      Object& f = world.Spawn("Fighters/Rumble/Hero", at, 0);
      auto* setup = f.AddComponent<ActorSetup>();
      setup->isPlayer = i % 2 == 0;
      setup->autoPunch = true;
      setup->punchRate = 1;
      roots.push_back(&f);
      bodies.push_back(f.GetComponent<RagdollSystem>());
    }
    // Each rumble fighter faces the next one.
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots.size() > 1) roots[i]->GetComponent<ActorSetup>()->target = roots[(i + 1) % roots.size()];
    world.Run(1);
    for (Object* f : roots) {
      own.push_back(f->GetComponent<PlayerControlNew>());
      own.push_back(f->GetComponent<ActorSetup>());
      for (int p : {RagdollSystem::kRightHand, RagdollSystem::kLeftHand, RagdollSystem::kHead}) {
        Object* g = f->GetComponent<RagdollSystem>()->bodyParts[p].g.Get();
        own.push_back(g->GetComponent<JointFollowAnimRot>());
        if (auto* e = g->GetComponent<Effector>()) hands.push_back(e);
      }
    }
  }
  size_t Fighters() const { return puppets.size() + bodies.size(); }
  void PhysicsStep() { world.physics.FixedStep(kStep); }
  // What the fighters' own components do in one physics step and its frame.
  void OwnStep() {
    for (PuppetController* p : puppets) p->OnFixedStep();
    for (Component* c : own) c->OnFixedStep();
    for (Component* c : own) c->OnFrame();
    for (Effector* e : hands) {
      e->OnFixedStep();
      e->OnFrame();
    }
  }
};

using bench::Timed;
using bench::TimeSteps;

void Report(benchmark::State& state, const Timed& r, size_t fighters) {
  state.counters["ns/ragdoll-step"] = 1e9 * r.seconds / static_cast<double>(r.steps * fighters);
  state.counters["allocs/step"] = static_cast<double>(r.allocations) / static_cast<double>(r.steps);
}

void BM_DuelRagdollStep(benchmark::State& state) {
  Stage s(static_cast<int>(state.range(0)), false);
  Report(state, TimeSteps(state, [&] { s.PhysicsStep(); }, [&] { s.OwnStep(); }), s.Fighters());
}

void BM_RumbleRagdollStep(benchmark::State& state) {
  Stage s(static_cast<int>(state.range(0)), true);
  Report(state, TimeSteps(state, [&] { s.PhysicsStep(); }, [&] { s.OwnStep(); }), s.Fighters());
}

void BM_RumbleComponents(benchmark::State& state) {
  Stage s(static_cast<int>(state.range(0)), true);
  Report(state, TimeSteps(state, [&] { s.OwnStep(); }, [&] { s.PhysicsStep(); }), s.Fighters());
}

void BM_RumblePunch(benchmark::State& state) {
  Stage s(static_cast<int>(state.range(0)), true);
  int k = 0;
  auto punch = [&] {
    for (RagdollSystem* b : s.bodies) {
      switch (k % 4) {
        case 0: b->LeftPunch(); break;
        case 1: b->BigRightPunch(); break;
        case 2: b->WindLeft(); break;
        default: b->HeadHit(); b->HP = b->maxHP; break;
      }
    }
    ++k;
    s.world.engine.Frame(kStep);
  };
  // Warm: every kind of strike many times over, each time with its tweens run out, so the
  // tween pool's records have all held the longest sequence once.
  for (int i = 0; i < 40; ++i) {
    punch();
    s.world.Run(0.4);
  }
  // Between punches the tweens finish, untimed.
  Report(state, TimeSteps(state, punch, [&] { s.world.Run(0.4); }), s.Fighters());
}

BENCHMARK(BM_DuelRagdollStep)->Arg(1)->Arg(8)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RumbleRagdollStep)->Arg(1)->Arg(8)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RumbleComponents)->Arg(1)->Arg(8)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RumblePunch)->Arg(8)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);

}  // namespace
}  // namespace rf::test

BENCHMARK_MAIN();
