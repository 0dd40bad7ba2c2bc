#pragma once
// The spine of a duel: spawns the chosen character, wires the player and the current enemy to
// the level ladder, keeps both health totals, raises the floating texts of hits, pays gems for
// a beaten enemy, applies the chosen upgrade and routes between scenes.
#include <memory>
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ActorControl;
class Collider;
class EnemyControl;
class ItemCard;
class PuppetController;
class Template;

class GameManager : public Component {
  RF_COMPONENT(GameManager)
 public:
  // The scene's manager: set on creation (the last one created wins), cleared when it goes.
  inline static GameManager* gameManager = nullptr;
  // Set by UIManager.Next, cleared by UIManager.GoHome; nothing reads it.
  inline static bool isContinue = false;
  // Refuses a second continue offer (UIManager.GameOver); nothing sets it.
  inline static bool alreadyContinue = false;

  // Gems a player earns on top for beating the ladder's last rung.
  static constexpr int kLadderBonus = 100;

  Ref<Object> player;                   // the player's fighter root (InitPlayer)
  Ref<Object> enemy;                    // the current enemy's root (InitEnemy)
  Ref<PuppetController> puppetEnemy;    // the enemy's puppet, on its root's child 1
  Ref<PuppetController> puppetPlayer;   // the player's puppet, on its root's child 1
  Ref<ActorControl> playerControl;      // the player's controller
  Ref<EnemyControl> enemyControl;       // the current enemy's controller
  std::shared_ptr<const Template> normalPopup;  // the floating-text template
  Ref<Collider> barrier;                // each enemy's body collider ignores it
  float plHP = 100;                     // the player's health; may leave [0, maxHP]
  float enHP = 100;                     // the current enemy's health
  int score = 0;                        // shown by the "SampleScene" labels only
  int level = 0;                        // shown by the "SampleScene" labels only
  int gem = 0;                          // the gem balance as this manager knows it
  int gemsThisRun = 0;                  // gems paid since this duel started
  int levelMax = 0;                     // upper bound of UIManager.Next's scene choice
  bool isOver = false;                  // the player has been beaten
  bool isStarted = false;               // play started or resumed; nothing reads it

  static void Describe(TypeBuilder<GameManager>& t);

  // Spawns the chosen character ("char") as the player's fighter.
  void loadPlayer();
  // The player's fighter reports on its first frame; in "Tes" this starts the ladder.
  void InitPlayer(Object* g);
  // The ladder reports a freshly spawned enemy.
  void InitEnemy(Object* g);

  // Bookings of hit resolution, each with its floating text.
  void EnemyHit();
  void EnemyCritHit();
  void PlayerHit();
  void PlayerBlocking();
  void PlayerEvading();
  // The player was beaten: the run is over.
  void Restart();
  // The enemy was beaten: 10 gems (held at the int range), stored at once, and the
  // level-complete screen; a failed save is told to the player. The last rung of the ladder
  // pays kLadderBonus more and is celebrated on that screen.
  void CompleteLevel();
  // Applies the upgrade of card slot `code` (0..2) or a heal (3 or more), then goes on.
  void ChooseStats(int code);

  // Routing, bound to controls.
  void ClickRestart();
  void GoPlayDuel();
  void GoPlayRumble();
  void GoShop();
  void GoFight();
  // A watched rewarded video: once per run, the beaten player gets up with full health and
  // the same level goes on.
  void ContinueGame();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  // The card of a character by its stored name, falling back to the default character.
  std::shared_ptr<const ItemCard> LoadCharacter();
  // A floating text at a fighter's head (or body) position.
  void Popup(ActorControl* fighter, const std::string& text);
};

}  // namespace rf
