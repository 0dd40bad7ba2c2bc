// Heap allocations of the real duel, frame by frame: the game started headless on "Tes" over the
// shipped content, tracing off, 3,000 frames at 60 a second in which the player's fighter walks
// up to each enemy and strikes as stamina allows (hits, blocks, damage popups, the flinch's dip
// of game speed), finishes it (the death's slow motion, gems), takes the first card of each
// draw and meets the next enemy. The player cannot fall, so the run never ends.
//
// Every malloc, calloc, realloc and aligned allocation made inside the engine's frame is
// counted (operator new and the physics library's allocator both end in malloc); the driver's
// own work between frames is not. The frames are told apart: the few in which the ladder moves
// on (an enemy falls and the gems are stored, the level-complete panel with its draw opens or
// closes, the fallen enemy is removed, the next one is spawned) or the popup pool grows, with the
// two frames after each (where what was spawned starts), from all the others: the steady state,
// where the goal is no allocation at all.
//
// Usage: ragfight_bench_duel_allocations [frames] [-v]; -v lists the steady frames that
// allocated. The run repeats exactly, so RAGFIGHT_ALLOC_BREAK=<frame> (a listed one) makes each
// allocation of that frame raise SIGTRAP, for a debugger to show where it came from.
#include <malloc.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "app/AppOptions.h"
#include "app/Game.h"
#include "duel/ActorControl.h"
#include "duel/EnemyControl.h"
#include "match/GameManager.h"
#include "match/LevelManagerDuel.h"
#include "match/RandomCards.h"
#include "match/UIManager.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/input/InputSystem.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/UiSystem.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {
std::atomic<long long> gAllocations{0};
bool gCounting = false;
long long gBreakFrame = -1;  // the counted frame whose allocations raise SIGTRAP
long long gFrame = -1;       // the counted frame now running
void Counted() {
  if (!gCounting) return;
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gFrame == gBreakFrame) ::raise(SIGTRAP);
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
  Counted();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  Counted();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  Counted();
  return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) {
  Counted();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  Counted();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  Counted();
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}

namespace rf {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kReach = 1.15f, kTooClose = 0.55f;
constexpr double kStrikeInterval = 0.35;
const char* const kStrikes[] = {"LPunch", "RPunch", "LKick", "RKick"};

bool Shown(const CanvasGroup* panel) { return panel && panel->object().ActiveInHierarchy(); }

int Level() { return LevelManagerDuel::levelManager ? LevelManagerDuel::levelManager->curLevel + 1 : 0; }

size_t ObjectCount() {
  Scene& scene = Engine::Current().ActiveScene();
  size_t n = 0;
  for (size_t i = 0; i < scene.RootCount(); ++i) scene.GetRoot(i)->Walk([&](Object&) { ++n; });
  return n;
}

// What marks the ladder's moves: the enemy fought and whether it fell, the gems paid for it
// (and stored), the level, the level-complete panel, and the number of the scene's objects (a
// fallen fighter's puppet removed, a popup added to the pool).
std::tuple<const void*, bool, int, int, bool, size_t> Ladder() {
  GameManager* gm = GameManager::gameManager;
  UIManager* screens = UIManager::uiManager;
  const EnemyControl* enemy = gm ? gm->enemyControl.Get() : nullptr;
  return {enemy, enemy && enemy->isDead, gm ? gm->gem : 0, Level(),
          screens && Shown(screens->uiComplete.Get()), ObjectCount()};
}

// Plays the player's side between frames: stick and strike buttons through the virtual input,
// the first settled card of a draw clicked as a tap clicks it.
class Driver {
 public:
  void BeforeFrame() {
    VirtualInput& in = Input().Virtual();
    if (held_) {
      in.ReleaseButton(held_, InputFeed::Script);
      held_ = nullptr;
    }
    GameManager* gm = GameManager::gameManager;
    UIManager* screens = UIManager::uiManager;
    if (!gm || !screens) return;
    gm->plHP = std::max(gm->plHP, 1e6f);
    if (Shown(screens->uiComplete.Get())) {
      in.SetAxis("Horizontal", 0, InputFeed::Script);
      if (!chosen_) ChooseCard(*screens);
      return;
    }
    chosen_ = false;
    ActorControl* pc = gm->playerControl.Get();
    EnemyControl* ec = gm->enemyControl.Get();
    if (!pc || !ec || ec->isDead || !pc->bodyPos || !ec->bodyPos) {
      in.SetAxis("Horizontal", 0, InputFeed::Script);
      return;
    }
    const float gap = ec->bodyPos->transform().Position().x - pc->bodyPos->transform().Position().x;
    in.SetAxis("Horizontal", gap > kReach ? 1.0f : gap < kTooClose ? -1.0f : 0.0f, InputFeed::Script);
    const double now = Time::TimeSinceStart();
    if (gap <= kReach && gap >= kTooClose && pc->curStamina >= 1 && now - lastStrike_ >= kStrikeInterval) {
      held_ = kStrikes[next_++ % 4];
      in.PressButton(held_, InputFeed::Script);
      lastStrike_ = now;
      ++strikes;
    }
  }
  int strikes = 0, cards = 0;

 private:
  void ChooseCard(UIManager& screens) {
    RandomCards* draw = screens.uiComplete->object().GetComponentInChildren<RandomCards>();
    if (!draw || draw->object().ChildCount() < 3) return;
    Button* slot = draw->object().GetChild(0)->GetComponent<Button>();
    if (!slot || !slot->IsInteractable()) return;
    slot->Click();
    chosen_ = true;
    ++cards;
  }
  bool chosen_ = false;  // a card was taken from the panel now shown: one tap, as a person
  const char* held_ = nullptr;
  double lastStrike_ = -1e9;
  unsigned next_ = 0;
};

int Run(int frames, bool verbose) {
  SetLogToStderr(false);
  const std::filesystem::path prefs = std::filesystem::temp_directory_path() /
                                      ("ragfight_bench_duel_alloc_" + std::to_string(::getpid()) + ".json");
  app::AppOptions o;
  o.headless = true;
  o.scene = "Tes";
  o.content = RAGFIGHT_CONTENT_DIR;
  o.prefs = prefs.string();
  int status = 0;
  {
    app::Game game(o);
    if (game.Start() != 0) {
      std::fprintf(stderr, "the duel did not start\n");
      return 1;
    }
    Driver driver;
    Engine& engine = game.engine();
    // Warm up: the first seconds fill the pools and caches that then stay.
    for (int i = 0; i < 300; ++i) {
      driver.BeforeFrame();
      engine.Frame(kFrame);
    }
    long long total = 0, steadyTotal = 0, steadyWorst = 0, busyWorst = 0;
    int steadyFrames = 0, steadyAllocating = 0, busyFrames = 0;
    const int levelAtStart = Level();
    int settling = 0;  // frames left that count with the ladder's last move
    for (int i = 0; i < frames; ++i) {
      driver.BeforeFrame();
      const auto ladder = Ladder();
      const long long before = gAllocations.load();
      gFrame = i;
      gCounting = true;
      engine.Frame(kFrame);
      gCounting = false;
      const long long n = gAllocations.load() - before;
      total += n;
      if (Ladder() != ladder) settling = 3;
      if (settling > 0) {
        --settling;
        ++busyFrames;
        busyWorst = std::max(busyWorst, n);
      } else {
        ++steadyFrames;
        steadyTotal += n;
        steadyWorst = std::max(steadyWorst, n);
        if (n) ++steadyAllocating;
        if (n && verbose) std::printf("  steady frame %d: %lld allocations\n", i, n);
      }
    }
    std::printf("frames %d: %lld allocations (%.3f a frame)\n", frames, total, double(total) / frames);
    std::printf("  steady frames %d: %lld allocations, %d frames allocating, at most %lld in one\n",
                steadyFrames, steadyTotal, steadyAllocating, steadyWorst);
    std::printf("  frames where the ladder moved on or the scene's objects changed %d: at most %lld allocations in one\n", busyFrames,
                busyWorst);
    std::printf("  strikes %d, cards taken %d, levels %d to %d\n", driver.strikes, driver.cards,
                levelAtStart, Level());
    status = steadyAllocating == 0 ? 0 : 2;
  }
  std::filesystem::remove(prefs);
  return status;
}

}  // namespace
}  // namespace rf

int main(int argc, char** argv) {
  if (const char* at = std::getenv("RAGFIGHT_ALLOC_BREAK")) gBreakFrame = std::atoll(at);
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
  const bool verbose = argc > 2 && std::string(argv[2]) == "-v";
  return rf::Run(frames, verbose);
}
