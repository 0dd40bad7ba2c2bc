#pragma once
// The rumble of the real game for the benchmarks: "Beta" started headless over the shipped
// content, with a mod whose one level brings 8 enemies, played at the game's 60 frames and 50
// physics steps a second until the enemies have closed in on the player's fighter and punch.
// Every body's health is out of reach, so the fight never ends. Needs RAGFIGHT_CONTENT_DIR and
// RAGFIGHT_BENCH_RUMBLE_MOD (bench/rumble/content).
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "app/Game.h"
#include "bench/common/FrameProbe.h"
#include "ragdoll/RagdollSystem.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "rumble/GameManagerNew.h"
#include "rumble/Samsak.h"

namespace rf::bench {

class RumbleGame {
 public:
  static constexpr double kFrame = 1.0 / 60;

  RumbleGame() {
    SetLogToStderr(false);
    prefs_ = std::filesystem::temp_directory_path() / ("ragfight_bench_rumble_" + std::to_string(::getpid()) + ".json");
    app::AppOptions o;
    o.headless = true;
    o.scene = "Beta";
    o.content = RAGFIGHT_CONTENT_DIR;
    o.mods = {RAGFIGHT_BENCH_RUMBLE_MOD};
    o.prefs = prefs_.string();
    game_ = std::make_unique<app::Game>(o);
    ok_ = game_->Start() == 0;
    if (!ok_) return;
    InstallProbes(game_->engine(), timeline);
    Frame();
    GameManagerNew* gm = GameManagerNew::gameManager;
    ok_ = gm && gm->player.ragdoll && gm->enemies.size() == 8;
    if (!ok_) return;
    Endless(*gm->player.ragdoll);
    for (ActorClass& e : gm->enemies)
      if (RagdollSystem* body = e.ragdoll.Get()) Endless(*body);
    if (Object* bag = Object::FindWithTag("Samsak"))
      if (Samsak* s = bag->Root()->GetComponent<Samsak>()) s->HP = s->maxHP = 1e9f;
    // Long enough for the enemies to reach the player and trade punches.
    for (int i = 0; i < 300; ++i) Frame();
  }
  ~RumbleGame() {
    game_.reset();
    std::filesystem::remove(prefs_);
  }
  bool Ok() const { return ok_; }
  void Frame() { game_->engine().Frame(kFrame); }
  Engine& engine() { return game_->engine(); }
  // The fighters: the player and the enemies.
  static int Fighters() {
    const GameManagerNew* gm = GameManagerNew::gameManager;
    return gm ? 1 + static_cast<int>(gm->enemies.size()) : 0;
  }
  static void Endless(RagdollSystem& body) { body.HP = body.maxHP = 1e9f; }

  Timeline timeline;

 private:
  std::filesystem::path prefs_;
  std::unique_ptr<app::Game> game_;
  bool ok_ = false;
};

}  // namespace rf::bench
