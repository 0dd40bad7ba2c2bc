#include "match/LevelManagerDuel.h"

#include <algorithm>
#include <cmath>

#include "data/EnemyData.h"
#include "duel/EnemyControl.h"
#include "duel/HitFlash.h"
#include "match/GameManager.h"
#include "runtime/core/Content.h"
#include "runtime/core/Log.h"
#include "runtime/core/Trace.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Text.h"

namespace rf {

void LevelManagerDuel::Describe(TypeBuilder<LevelManagerDuel>& t) {
  t.Field("curLevel", &LevelManagerDuel::curLevel, Range{.min = 0, .max = kTopLevel})
      .Field("levelSum", &LevelManagerDuel::levelSum, Range{.min = 0})
      .Field("levels", &LevelManagerDuel::levels)
      .Field("textLevel", &LevelManagerDuel::textLevel)
      .Field("player", &LevelManagerDuel::player)
      .Field("en", &LevelManagerDuel::en);
  t.Method("NextLevel", &LevelManagerDuel::NextLevel);
}

void LevelManagerDuel::OnCreate() { levelManager = this; }

void LevelManagerDuel::OnDestroy() {
  if (levelManager == this) levelManager = nullptr;
}

void LevelManagerDuel::Init(Object* g) {
  player = g;
  target = g->GetChild(2);
  levelSum = static_cast<int>(levels.size());
  PrepareLevel();
  DisplayLevel();
}

int LevelManagerDuel::RungOf(int n, int levelSum) {
  if (levelSum <= 0) return 0;
  if (n <= levelSum) return std::max(n, 1) - 1;
  const int rungs = std::min(kClimbRungs, levelSum);
  return levelSum - rungs + (n - levelSum - 1) % rungs;
}

float LevelManagerDuel::Toughness(int n, int levelSum) {
  return n <= levelSum ? 1.0f : 1.0f + kClimbStep * static_cast<float>(n - levelSum);
}

const EnemyData* LevelManagerDuel::CurrentRung() const {
  if (levels.empty()) return nullptr;
  const int index = std::clamp(RungOf(curLevel + 1, static_cast<int>(levels.size())), 0,
                               static_cast<int>(levels.size()) - 1);
  return levels[index].get();
}

void LevelManagerDuel::PrepareLevel() {
  Log("1st");
  const EnemyData* data = CurrentRung();
  if (!data || !data->model) {
    Log("Level " + std::to_string(curLevel + 1) + " has no enemy to spawn");
    return;
  }
  const float tough = Toughness(curLevel + 1, static_cast<int>(levels.size()));
  if (curLevel >= static_cast<int>(levels.size()))
    Log("Level " + std::to_string(curLevel + 1) + " is past the last rung: " + data->assetName + " again");
  Log("Loaded Data levels " + data->assetName);
  Log("Instansiate " + data->model->Prototype().name);
  const Vec3 origin = target ? target->transform().Position() : Vec3{0, 0, 0};
  // The rung's scale is given as the copy is made, so its ragdoll's bodies and joints are built
  // at that size; the bar attached by the calibration below grows with it all the same.
  Object* spawned = Object::Instantiate(*data->model, origin + Vec3{2, 0.05f, 0}, Identity(), data->scale);
  en = spawned;
  Log("Loaded gameobject " + spawned->name);
  // Facing -x, toward the player.
  spawned->transform().SetRotation(EulerDegrees({0, -90, 0}));
  if (GameManager* gm = GameManager::gameManager) gm->InitEnemy(spawned);
  if (EnemyControl* ec = spawned->GetComponent<EnemyControl>()) {
    Log("Ec gameobject " + ec->object().name);
    if (tough == 1) {
      ec->CalibrateEnemy(*data);
    } else {
      // In whole points, as the popups and bars show them.
      EnemyData tougher = *data;
      tougher.maxHP = std::round(data->maxHP * tough);
      tougher.attackDamage = std::max(1.0f, std::round(data->attackDamage * tough));
      ec->CalibrateEnemy(tougher);
    }
    // The bar kept its world size when it was hung under the already scaled enemy; it grows
    // with the enemy as a bar attached before the scaling would.
    if (Object* bar = ec->healthBar.Get()) bar->transform().localScale *= data->scale;
  }
  spawned->transform().localScale = data->scale;
  if (data->model_mesh || data->model_mat) {
    MeshRenderer* look = spawned->GetComponent<MeshRenderer>();
    if (!look) {
      Log(data->assetName + ": the enemy's root has no mesh renderer for model_mesh or model_mat");
    } else {
      if (data->model_mesh) look->mesh = data->model_mesh->mesh;
      if (const ModelMaterial* m = data->model_mat.get()) {
        look->color = m->color;
        look->specular = m->specular;
        look->emissive = m->emissive;
      }
    }
  }
  // Its flash knows the colours it comes back to before the first blow lands.
  HitFlash::For(*spawned);
}

std::string LevelManagerDuel::Title(int n, int levelSum) {
  // Past the ladder: the climb counts its own levels.
  if (levelSum > 0 && n > levelSum) return "ENDLESS CLIMB\nLEVEL " + std::to_string(n - levelSum);
  std::string title = n % 5 != 0 ? "LEVEL " + std::to_string(n) : "BOSS FIGHT " + std::to_string(n / 5);
  if (n == levelSum) title = "LAST LEVEL \n(for now)";
  return title;
}

void LevelManagerDuel::DisplayLevel() {
  const std::string title = Title(curLevel + 1, levelSum);
  if (Text* label = textLevel.Get()) label->text = title;
  if (Trace::Enabled()) Trace::Emit("title", {{"text", title}, {"level", curLevel + 1}});
  const int reached = curLevel + 1;
  if (reached > Prefs().GetInt(kBestLevelKey, 0)) {
    Prefs().SetInt(kBestLevelKey, reached);
    Prefs().Save();
  }
}

void LevelManagerDuel::CleanLevel() {
  if (GameManager* gm = GameManager::gameManager)
    if (Object* beaten = gm->enemy.Get()) Object::Destroy(beaten);
}

void LevelManagerDuel::NextLevel() {
  // A quadratic ease-in tween of a scratch value, serving as a 1 s timer.
  timer_ = 0;
  Tween::To([this] { return timer_; }, [this](float v) { timer_ = v; }, 1, 1)
      .SetEase(Ease::InQuad)
      .SetLink(&object())
      .OnComplete([this] {
        // The shown number is curLevel + 1: at the top the run goes on at the same number.
        if (curLevel < kTopLevel) ++curLevel;
        CleanLevel();
        PrepareLevel();
        DisplayLevel();
      });
}

}  // namespace rf
