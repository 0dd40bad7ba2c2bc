#include "match/GameManager.h"

#include "data/ItemCard.h"
#include "duel/ActorControl.h"
#include "duel/ButtonControl.h"
#include "duel/EnemyControl.h"
#include "duel/MusclesControl.h"
#include "duel/TouchControl.h"
#include "match/DamagePopup.h"
#include "match/DataCards.h"
#include "match/LevelManagerDuel.h"
#include "match/UIManager.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Math.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Trace.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/puppet/PuppetController.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/ui/Slider.h"
#include "runtime/tween/Tween.h"
#include "services/AudioManager.h"
#include "services/SaveNotice.h"

namespace rf {

namespace {
constexpr const char* kDuelScene = "Tes";
constexpr const char* kDefaultCharacter = "Item/Brenno";
// The shop's free character; the duel falls back to it when "Item/Brenno" is missing too.
constexpr const char* kFreeCharacter = "Item/0_Brenno";
constexpr int kGemsPerLevel = 10;
constexpr const char* kHeadPath = "Marionette/Torso/Chest/Head";
constexpr int kFightSubSteps = 3;
constexpr float kMusicDelay = 0.05f;
constexpr float kRateCap = 0.4f;
constexpr float kRateStep = 0.1f;

bool InDuel() { return SceneManager::ActiveSceneName() == kDuelScene; }

// The puppet sits on the root's second child; a null root, a missing child or a child without the
// component all give null.
PuppetController* PuppetOf(Object* root) {
  Object* holder = root ? root->GetChild(1) : nullptr;
  return holder ? holder->GetComponent<PuppetController>() : nullptr;
}
}  // namespace

void GameManager::Describe(TypeBuilder<GameManager>& t) {
  t.Field("player", &GameManager::player)
      .Field("enemy", &GameManager::enemy)
      .Field("puppetEnemy", &GameManager::puppetEnemy)
      .Field("puppetPlayer", &GameManager::puppetPlayer)
      .Field("playerControl", &GameManager::playerControl)
      .Field("enemyControl", &GameManager::enemyControl)
      .Field("normalPopup", &GameManager::normalPopup)
      .Field("barrier", &GameManager::barrier)
      .Field("plHP", &GameManager::plHP)
      .Field("enHP", &GameManager::enHP)
      .Field("score", &GameManager::score)
      .Field("level", &GameManager::level)
      .Field("gem", &GameManager::gem, Range{.min = 0})
      .Field("levelMax", &GameManager::levelMax, Range{.min = 0})
      .Field("isOver", &GameManager::isOver)
      .Field("isStarted", &GameManager::isStarted);
  t.Method("EnemyHit", &GameManager::EnemyHit)
      .Method("EnemyCritHit", &GameManager::EnemyCritHit)
      .Method("PlayerHit", &GameManager::PlayerHit)
      .Method("PlayerBlocking", &GameManager::PlayerBlocking)
      .Method("PlayerEvading", &GameManager::PlayerEvading)
      .Method("Restart", &GameManager::Restart)
      .Method("CompleteLevel", &GameManager::CompleteLevel)
      .Method("ChooseStats", &GameManager::ChooseStats)
      .Method("ClickRestart", &GameManager::ClickRestart)
      .Method("GoPlayDuel", &GameManager::GoPlayDuel)
      .Method("GoPlayRumble", &GameManager::GoPlayRumble)
      .Method("GoShop", &GameManager::GoShop)
      .Method("GoFight", &GameManager::GoFight)
      .Method("ContinueGame", &GameManager::ContinueGame);
}

// ---- moments --------------------------------------------------------------------------------
void GameManager::OnCreate() {
  gameManager = this;
  // Each duel is a new run: it may offer one continue again.
  if (InDuel()) alreadyContinue = false;
  Engine::Current().SetTargetFrameRate(60);
  // Fighters' strikes are fast: three sub-steps a step keep a fist from sinking into a body
  // before the contact stops it.
  if (PhysicsSystem* physics = PhysicsSystem::Current()) physics->SetSubSteps(kFightSubSteps);
  loadPlayer();
}

void GameManager::OnStart() {
  // The scene's sound service publishes itself on its first frame too: the music starts just
  // after, with the call that opens the fight.
  const bool duel = InDuel();
  Tween::Delay(kMusicDelay, [duel] {
    AudioManager* audio = AudioManager::audioManager;
    if (!audio) return;
    audio->PlayMusic(duel ? AudioManager::kFightMusic : AudioManager::kMenuMusic);
    if (duel) audio->PlayFight();
  });
  if (!duel) return;
  gem = Prefs().GetInt("gem", 0);
  // A save that failed before the duel (the menu, the shop) is told as the duel starts.
  SaveNotice::ShowIfPending();
  if (UIManager* ui = UIManager::uiManager) ui->GameStart();
}

void GameManager::OnDestroy() {
  if (gameManager != this) return;
  gameManager = nullptr;
  if (PhysicsSystem* physics = PhysicsSystem::Current()) physics->SetSubSteps(1);
}

// ---- the fighters ---------------------------------------------------------------------------
std::shared_ptr<const ItemCard> GameManager::LoadCharacter() {
  // "-" stands for no stored choice and leads to the default path; a stored "0_Brenno" becomes
  // "Item/0_Brenno".
  const std::string chosen = Prefs().GetString("char", "-");
  const std::string path = chosen == "-" ? std::string(kDefaultCharacter) : "Item/" + chosen;
  if (auto card = Resources::Load<ItemCard>(path)) return card;
  // A stored name that names no card (a removed character, a damaged store) must not leave
  // the duel without a fighter.
  Log("No character card at " + path + ": playing the default character");
  // The default is tried here only if it was not the path that just failed. The last fallback may
  // still return null, which loadPlayer handles.
  if (path != kDefaultCharacter)
    if (auto card = Resources::Load<ItemCard>(kDefaultCharacter)) return card;
  return Resources::Load<ItemCard>(kFreeCharacter);
}

void GameManager::loadPlayer() {
  auto card = LoadCharacter();
  if (!card || !card->model) {
    Log("No character to spawn: the duel has no player fighter");
    return;
  }
  Object* fighter = Object::Instantiate(*card->model, {-0.25f, 0.1f, 0.333f}, EulerDegrees({0, 90, 0}));
  // The duel fighter strikes from the on-screen stick and buttons, not from touch gestures.
  fighter->AddComponent<ButtonControl>();
  if (auto* touch = fighter->GetComponent<TouchControl>()) touch->SetEnabled(false);
}

void GameManager::InitPlayer(Object* g) {
  if (!InDuel()) return;
  player = g;
  // playerControl and puppetPlayer are assigned after Init returns, so whatever Init triggers can
  // count on `player` alone from this call.
  if (LevelManagerDuel* ladder = LevelManagerDuel::levelManager) ladder->Init(g);
  playerControl = g->GetComponent<ActorControl>();
  puppetPlayer = PuppetOf(g);
}

// Runs again for each enemy, replacing the references to the previous one. The barrier exemption
// applies to a pair of colliders, so it has to be repeated for every new body.
void GameManager::InitEnemy(Object* g) {
  enemy = g;
  enemyControl = g->GetComponent<EnemyControl>();
  puppetEnemy = PuppetOf(g);
  Object* anchor = g->GetChild(2);
  Collider* body = anchor ? anchor->GetComponent<Collider>() : nullptr;
  if (body && barrier) Physics::IgnoreCollision(*body, *barrier);
}

// ---- bookings -------------------------------------------------------------------------------
void GameManager::Popup(ActorControl* fighter, const std::string& text) {
  // At the struck fighter's head, where the eye is when the blow lands; a fighter without a
  // head part gets it at its body.
  Object* anchor = fighter ? fighter->object().FindChild(kHeadPath) : nullptr;
  if (!anchor && fighter) anchor = fighter->bodyPos.Get();
  if (!normalPopup || !anchor) return;
  DamagePopup::Create(*normalPopup, anchor->transform().Position(), text);
}

// Hit resolution calls these only while both fighters stand; without them there is nothing
// to book.
void GameManager::EnemyHit() {
  if (!playerControl) return;
  const float damage = playerControl->attackDamage;
  // Health is not held at zero: 1 health minus 2.5 damage leaves -1.5. The popup shows the full
  // damage, not the health that was left.
  enHP -= damage;
  Popup(enemyControl.Get(), DamagePopup::Number(damage));
}

void GameManager::EnemyCritHit() {
  if (!playerControl) return;
  // A critical hit doubles the damage: an attackDamage of 2.5 takes 5 and reads "CRIT! 5".
  const float damage = 2 * playerControl->attackDamage;
  enHP -= damage;
  Popup(enemyControl.Get(), "CRIT! " + DamagePopup::Number(damage));
}

void GameManager::PlayerHit() {
  if (!enemyControl) return;
  const float damage = enemyControl->attackDamage;
  plHP -= damage;
  Popup(playerControl.Get(), DamagePopup::Number(damage));
}

void GameManager::PlayerBlocking() {
  if (!enemyControl) return;
  // A block still costs half the damage.
  plHP += enemyControl->attackDamage * -0.5f;
  Popup(playerControl.Get(), "Block!");
}

void GameManager::PlayerEvading() {
  if (!playerControl) return;
  // A dodge costs one point of stamina and no health; the stamina is not held at zero here.
  playerControl->curStamina -= 1;
  Popup(playerControl.Get(), "Dodge!");
}

void GameManager::Restart() {
  // This flag is what lets ContinueGame act and what makes ChooseStats retry instead of moving up
  // the ladder.
  isOver = true;
  if (UIManager* ui = UIManager::uiManager) ui->GameOver();
}

void GameManager::CompleteLevel() {
  // A balance at the top of the int range stays there instead of wrapping.
  const int before = gem;
  LevelManagerDuel* ladder = LevelManagerDuel::levelManager;
  const bool ladderDone = ladder && ladder->OnLastRung();
  gem = ClampToInt(static_cast<long long>(gem) + kGemsPerLevel + (ladderDone ? kLadderBonus : 0));
  gemsThisRun = ClampToInt(static_cast<long long>(gemsThisRun) + (gem - before));
  Prefs().SetInt("gem", gem);
  // A failed save keeps the won gems in memory, where the next save tries them again; the
  // trace says whether the balance it reports is the one on disk.
  const bool saved = Prefs().Save();
  if (Trace::Enabled())
    Trace::Emit("gems", {{"amount", gem - before}, {"balance", gem}, {"saved", saved}});
  SaveNotice::ShowIfPending();
  if (ladderDone) Trace::Emit("ladderComplete", {{"gems", gem - before}});
  if (AudioManager* audio = AudioManager::audioManager) {
    if (ladderDone)
      audio->PlayLadder();
    else
      audio->PlayWin();
  }
  if (UIManager* ui = UIManager::uiManager) {
    ui->ShowPrize(gem - before, ladderDone);
    ui->CompleteGame();
  }
}

void GameManager::ChooseStats(int code) {
  ActorControl* pc = playerControl.Get();
  if (pc && code >= 3) {
    // The heal is half the maximum and is not capped: with maxHP 100, 80 health becomes 130.
    plHP += 0.5f * pc->maxHP;
    if (Slider* bar = pc->HPbar.Get()) bar->SetValue(plHP);
  } else if (pc && code >= 0) {
    // Without a catalogue the position is -1, which falls to the default case: no upgrade, but the
    // flow below still goes on.
    const int position = DataCards::data ? DataCards::data->GetChoosenID(code) : -1;
    auto raise = [](float& rate) {
      // The cap is tested before the step, so a rate of 0.35 still rises to about 0.45 and then
      // stays there.
      if (rate < kRateCap) rate += kRateStep;
    };
    switch (position) {
      case 0:
        // Current health rises along with the maximum, so the upgrade leaves the missing health
        // unchanged. The bar gets its new maximum before the value that may need it.
        pc->maxHP += 1;
        plHP += 1;
        if (Slider* bar = pc->HPbar.Get()) {
          bar->SetMaxValue(pc->maxHP);
          bar->SetValue(plHP);
        }
        break;
      case 1: pc->attackDamage += 1; break;
      case 2: pc->maxSTM += 1; break;
      case 3: pc->mvSpeed += 1; break;
      case 4: raise(pc->counterRate); break;
      case 5: raise(pc->evasionRate); break;
      case 6: raise(pc->blockRate); break;
      default: break;  // not in the catalogue: no upgrade
    }
  }
  UIManager* ui = UIManager::uiManager;
  // After a defeat the pick above has already been applied, but the ladder stays on its level.
  if (isOver) {
    if (ui) ui->Retry();
    return;
  }
  if (LevelManagerDuel* ladder = LevelManagerDuel::levelManager) ladder->NextLevel();
  if (ui) ui->NextGame();
}

// ---- routing --------------------------------------------------------------------------------
void GameManager::ClickRestart() { SceneManager::LoadScene(SceneManager::ActiveSceneIndex()); }

// A missing key reads as 0, so a new player is sent to the tutorial until GoFight stores 1.
void GameManager::GoPlayDuel() { SceneManager::LoadScene(Prefs().GetInt("TutorialDone", 0) == 1 ? "Tes" : "1_Tutorial"); }

void GameManager::GoPlayRumble() {
  SceneManager::LoadScene(Prefs().GetInt("TutorialDone", 0) == 1 ? "Beta" : "1_Tutorial");
}

void GameManager::GoShop() { SceneManager::LoadScene("purchase"); }

void GameManager::GoFight() {
  Prefs().SetInt("TutorialDone", 1);
  Prefs().Save();
  SceneManager::LoadScene("Tes");
}

void GameManager::ContinueGame() {
  ActorControl* control = playerControl.Get();
  // Acts only on a beaten player who has not yet continued. The flag is static, so it outlives
  // this manager and is reset when a manager is created in "Tes".
  if (!isOver || alreadyContinue || !control) return;
  alreadyContinue = true;
  isOver = false;
  plHP = control->maxHP;
  if (Slider* bar = control->HPbar.Get()) {
    // Taking the larger value means the bar's range can grow to fit the restored health but does
    // not shrink.
    bar->SetMaxValue(std::max(bar->MaxValue(), plHP));
    bar->SetValue(plHP);
  }
  if (Object* bar = control->healthBar.Get()) bar->SetActive(true);
  if (auto* muscles = control->object().GetComponent<MusclesControl>()) muscles->Revive();
  // Clearing isOver is not enough: the enemy keeps its own flag for the player being alive, which
  // has to be set again too.
  if (EnemyControl* enemy = enemyControl.Get()) enemy->playerNotDead = true;
  if (UIManager* ui = UIManager::uiManager) ui->ResumeGame();
  Log("Continue: the player gets up with " + DamagePopup::Number(plHP) + " health");
  Trace::Emit("continue", {{"plHP", plHP}});
}

}  // namespace rf
