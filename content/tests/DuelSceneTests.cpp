// The duel scene "Tes" and the templates it raises, run headless through the game's own
// start-up (every type the app registers, every system it installs): the scene and the
// templates load without a content fault, the screens the match manager drives are wired, and
// the on-screen controls feed the names the fighter reads when a finger touches them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "app/AppOptions.h"
#include "duel/ActorControl.h"
#include "duel/AttackingBody.h"
#include "duel/EnemyControl.h"
#include "duel/HitFlash.h"
#include "duel/TargetHit.h"
#include "match/HealthHud.h"
#include "runtime/render/MeshRenderer.h"
#include "app/Game.h"
#include "match/DataCards.h"
#include "match/DamagePopup.h"
#include "match/GameManager.h"
#include "match/LevelManagerDuel.h"
#include "match/RandomCards.h"
#include "match/UIManager.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Layers.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/input/InputScript.h"
#include "runtime/input/InputSystem.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DirectionalLight.h"
#include "runtime/render/Image.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/FixedJoystick.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "services/AudioManager.h"
#include "services/CameraFollow.h"
#include "services/healthRotation.h"

namespace fs = std::filesystem;

namespace rf {
namespace {

constexpr double kFrame = 1.0 / 60;

// The game started headless on "Tes" over the source content, with a store of its own.
class DuelScene : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogToStderr(false);
    prefs_ = fs::temp_directory_path() /
             ("ragfight_duel_scene_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    fs::remove(prefs_);
    app::AppOptions o;
    o.headless = true;
    o.scene = "Tes";
    o.content = RAGFIGHT_CONTENT_DIR;
    o.prefs = prefs_.string();
    game_ = std::make_unique<app::Game>(o);
    ASSERT_EQ(game_->Start(), 0) << "the duel scene did not load";
    Frames(1);
  }
  void TearDown() override {
    game_.reset();
    fs::remove(prefs_);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) game_->engine().Frame(kFrame);
  }
  void RunFor(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
  // Runs frames until `seconds` of game time have passed (a flinch slows the game).
  void RunForGameTime(double seconds) {
    const double end = Time::TimeSinceStart() + seconds;
    while (Time::TimeSinceStart() < end) Frames(1);
  }

  // A scene object by its slash path from a root ("Canvas/HUD/Title").
  static Object* At(const std::string& path) {
    const size_t slash = path.find('/');
    Object* root = Object::Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    return root->FindChild(path.substr(slash + 1));
  }
  // Where a widget was laid out on the screen, in pixels (top-left origin).
  static UiRect ScreenRect(const std::string& path) {
    Object* o = At(path);
    if (!o || !o->GetComponent<RectTransform>()) return {};
    return o->GetComponent<RectTransform>()->LaidOutRect();
  }
  // Plays touches from the next frame on, as a finger on the glass would.
  static void Touch(const std::string& entries) {
    auto script = InputScript::Parse("{\"entries\": [" + entries + "]}", "test touches");
    ASSERT_TRUE(script) << script.error;
    Input().AttachScript(std::move(*script.script));
  }
  static std::string At(long long frame, const char* type, Vec2 p, int finger = 0) {
    return "{\"frame\": " + std::to_string(frame) + ", \"type\": \"" + type + "\", \"finger\": " +
           std::to_string(finger) + ", \"x\": " + std::to_string(p.x) + ", \"y\": " + std::to_string(p.y) + "}";
  }
  long long FrameNow() const { return Input().Frame(); }

  // The operation a button's first click binding reaches: "Type.Method(arg)".
  static std::string BindingOf(const std::string& path) {
    Object* o = At(path);
    if (!o) return "no object " + path;
    Button* b = o->GetComponent<Button>();
    if (!b || b->onClick.empty()) return "no click binding on " + path;
    const ButtonBinding& bind = b->onClick.front();
    Component* receiver = bind.FindReceiver();
    std::string s = (receiver ? std::string(receiver->Type().name) : "nothing") + "." + bind.method;
    if (bind.hasArg) s += "(" + std::to_string(bind.arg) + ")";
    return s;
  }

  LogCapture log_;
  TraceCapture trace_;
  fs::path prefs_;
  std::unique_ptr<app::Game> game_;
};

// A fault anywhere in the scene file refuses the whole scene, so SetUp has checked the scene
// and everything it names; the bar is raised only at run time and is checked here.
TEST_F(DuelScene, TemplatesLoadWithoutAContentFault) {
  for (const char* name : {"healthBar", "normalPopup"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Resources::Load<Template>(name));
    for (const std::string& line : log_.Lines())
      EXPECT_EQ(line.find(std::string("Content error in ") + name), std::string::npos) << line;
  }
}

TEST_F(DuelScene, StageHasGroundBarrierCameraAndSun) {
  bool ground = false;
  Scene& scene = game_->engine().ActiveScene();
  for (size_t i = 0; i < scene.RootCount(); ++i)
    scene.GetRoot(i)->Walk([&](Object& o) {
      if (o.layer == LayerFromName("Ground") && o.GetComponent<Collider>()) ground = true;
    });
  EXPECT_TRUE(ground) << "no collider on the layer \"Ground\"";

  GameManager* gm = GameManager::gameManager;
  ASSERT_TRUE(gm);
  ASSERT_TRUE(gm->barrier) << "the barrier collider";
  EXPECT_FALSE(gm->barrier->attachedRigidbody()) << "the barrier is part of the static stage";
  EXPECT_FALSE(gm->barrier->isTrigger);

  Camera* cam = Camera::Main();
  ASSERT_TRUE(cam);
  EXPECT_TRUE(cam->object().GetComponent<CameraFollow>());
  DirectionalLight* sun = DirectionalLight::Main();
  ASSERT_TRUE(sun);
  EXPECT_TRUE(sun->shadows);
}

TEST_F(DuelScene, ManagersAreWired) {
  GameManager* gm = GameManager::gameManager;
  LevelManagerDuel* ladder = LevelManagerDuel::levelManager;
  UIManager* ui = UIManager::uiManager;
  ASSERT_TRUE(gm && ladder && ui);

  // The popup template: a world-space label under its first child.
  ASSERT_TRUE(gm->normalPopup);
  const Object& popup = gm->normalPopup->Prototype();
  EXPECT_TRUE(popup.GetComponent<DamagePopup>());
  ASSERT_GE(popup.ChildCount(), 1u);
  Text* popupLabel = popup.GetChild(0)->GetComponentInChildren<Text>(true);
  ASSERT_TRUE(popupLabel);
  Canvas* popupCanvas = popupLabel->object().GetComponentInParent<Canvas>();
  ASSERT_TRUE(popupCanvas);
  EXPECT_TRUE(popupCanvas->IsWorldSpace());

  // The ladder: fifteen rungs, every one a record.
  ASSERT_EQ(ladder->levels.size(), 15u);
  for (size_t i = 0; i < ladder->levels.size(); ++i) EXPECT_TRUE(ladder->levels[i]) << "rung " << i + 1;
  ASSERT_TRUE(ladder->textLevel);
  EXPECT_EQ(&ladder->textLevel->object(), At("Canvas/HUD/Title"));

  // Every panel is a group the screens fade, and the controls sit in the HUD.
  for (auto* panel : {&ui->uiHud, &ui->uiMenu, &ui->uiAgain, &ui->uiReward, &ui->uiComplete})
    EXPECT_TRUE(*panel);
  ASSERT_TRUE(ui->gamePad);
  EXPECT_EQ(ui->gamePad->parent(), &ui->uiHud->object());
  ASSERT_TRUE(ui->blevel);
  EXPECT_EQ(ui->blevel->object().GetComponentInParent<CanvasGroup>(), ui->uiReward.Get());
  // Only the fight's own screens are up at the start.
  EXPECT_TRUE(ui->uiHud->object().ActiveInHierarchy());
  for (auto* panel : {&ui->uiAgain, &ui->uiReward, &ui->uiComplete})
    EXPECT_FALSE((*panel)->object().ActiveInHierarchy()) << (*panel)->object().name;

  // The seven cards, each with a picture; the sound service with every category.
  ASSERT_TRUE(DataCards::data);
  ASSERT_EQ(DataCards::data->dataCards.size(), 7u);
  for (const Card& c : DataCards::data->dataCards) {
    EXPECT_FALSE(c.text.empty());
    EXPECT_TRUE(c.sprite);
  }
  AudioManager* audio = AudioManager::audioManager;
  ASSERT_TRUE(audio);
  EXPECT_GE(audio->audioSource.size(), 4u);
  const AudioManager::Clips* categories[] = {&audio->stepClips,   &audio->whooshClips, &audio->hitClips,
                                              &audio->blockClips,  &audio->screamClips, &audio->deadClips,
                                              &audio->randomClips, &audio->clickClips,  &audio->samsakClips};
  for (size_t i = 0; i < std::size(categories); ++i) EXPECT_FALSE(categories[i]->empty()) << "category " << i;
}

TEST_F(DuelScene, PanelControlsReachTheirOperations) {
  // The three card slots choose by their index.
  Object* cards = At("Canvas/Complete/Cards");
  ASSERT_TRUE(cards);
  EXPECT_TRUE(cards->GetComponent<RandomCards>());
  ASSERT_GE(cards->ChildCount(), 3u);
  for (int i = 0; i < 3; ++i) {
    Object* slot = cards->GetChild(i);
    SCOPED_TRACE(slot->name);
    EXPECT_EQ(BindingOf("Canvas/Complete/Cards/" + slot->name), "GameManager.ChooseStats(" + std::to_string(i) + ")");
    EXPECT_TRUE(slot->GetComponent<PictureWidget>());
    EXPECT_TRUE(slot->GetComponentInChildren<Text>(true));
  }
  const struct {
    const char* control;
    const char* operation;
  } controls[] = {
      {"Canvas/Again/Box/Watch", "UIManager.LoadRewardAds"},
      {"Canvas/Again/Box/NoThanks", "UIManager.RestartGame"},
      {"Canvas/Reward/Box/Home", "UIManager.Retry"},
      {"Canvas/Reward/Box/Retry", "UIManager.GoHome"},
  };
  for (const auto& c : controls) EXPECT_EQ(BindingOf(c.control), c.operation);
}

TEST_F(DuelScene, StickAndStrikeButtonsFeedTheirNames) {
  Object* stick = At("Canvas/HUD/GamePad/Fixed Joystick");
  ASSERT_TRUE(stick);
  ASSERT_TRUE(stick->GetComponent<FixedJoystick>());
  EXPECT_EQ(stick->GetComponent<FixedJoystick>()->horizontalAxis, "Horizontal");
  const UiRect stickRect = ScreenRect("Canvas/HUD/GamePad/Fixed Joystick");
  // Bottom-left, as large as a thumb needs.
  EXPECT_LT(stickRect.Center().x, 1280 / 3.0f);
  EXPECT_GT(stickRect.Center().y, 720 / 2.0f);
  EXPECT_GE(stickRect.size.x, 200);

  // A thumb pushed right on the stick walks forward, from the first frames on (the fading
  // start screen lets touches through); let go, it reads 0.
  const Vec2 c = stickRect.Center();
  const long long f = FrameNow() + 1;
  Touch(At(f, "down", c) + "," + At(f + 1, "move", c + Vec2{stickRect.size.x * 0.45f, 0}) + "," +
        At(f + 3, "up", c + Vec2{stickRect.size.x * 0.45f, 0}));
  Frames(2);
  EXPECT_GT(Input().Virtual().GetAxis("Horizontal"), 0.5f);
  Frames(2);
  EXPECT_EQ(Input().Virtual().GetAxis("Horizontal"), 0.0f);

  // Each strike button, bottom-right, holds its virtual button while a finger is on it.
  for (const char* name : {"LPunch", "RPunch", "LKick", "RKick"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string("Canvas/HUD/GamePad/") + name;
    Object* o = At(path);
    ASSERT_TRUE(o);
    ASSERT_TRUE(o->GetComponent<Button>());
    EXPECT_EQ(o->GetComponent<Button>()->virtualButton, name);
    const UiRect r = ScreenRect(path);
    EXPECT_GT(r.Center().x, 1280 * 2 / 3.0f);
    EXPECT_GT(r.Center().y, 720 / 3.0f);
    EXPECT_GE(r.size.x, 120);
    const long long at = FrameNow() + 1;
    Touch(At(at, "down", r.Center(), 1) + "," + At(at + 2, "up", r.Center(), 1));
    Frames(1);
    EXPECT_TRUE(Input().Virtual().GetButtonDown(name));
    Frames(2);
    EXPECT_FALSE(Input().Virtual().GetButton(name));
  }
  // The four buttons do not overlap: a thumb on one never strikes with another.
  const char* names[] = {"LPunch", "RPunch", "LKick", "RKick"};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      const UiRect a = ScreenRect(std::string("Canvas/HUD/GamePad/") + names[i]);
      const UiRect b = ScreenRect(std::string("Canvas/HUD/GamePad/") + names[j]);
      const bool apart = a.Max().x <= b.position.x || b.Max().x <= a.position.x || a.Max().y <= b.position.y ||
                         b.Max().y <= a.position.y;
      EXPECT_TRUE(apart) << names[i] << " and " << names[j];
    }
}

TEST_F(DuelScene, LevelCompleteDrawsCardsAndATappedSlotResumesTheFight) {
  UIManager* ui = UIManager::uiManager;
  ASSERT_TRUE(ui);
  RunFor(0.6);  // the HUD is in
  ui->CompleteGame();
  RunFor(1.1);
  ASSERT_TRUE(ui->uiComplete->object().ActiveInHierarchy());
  EXPECT_FALSE(ui->gamePad->ActiveInHierarchy());
  RunFor(3.2);  // every slot has settled

  // Three different cards of the catalogue, each shown on its slot.
  const DataCards* data = DataCards::data;
  ASSERT_TRUE(data);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(data->GetChoosenID(i), -1);
    for (int j = 0; j < i; ++j) EXPECT_NE(data->GetChoosenID(i), data->GetChoosenID(j));
    Object* slot = At("Canvas/Complete/Cards/Slot" + std::to_string(i));
    EXPECT_EQ(slot->GetComponentInChildren<Text>(true)->text, data->cardIds[i]->text);
    EXPECT_EQ(slot->GetComponent<PictureWidget>()->sprite, data->cardIds[i]->sprite);
  }

  // A tap on the middle slot: the panel goes and the HUD comes back with the controls.
  const UiRect slot = ScreenRect("Canvas/Complete/Cards/Slot1");
  const long long f = FrameNow() + 1;
  Touch(At(f, "down", slot.Center()) + "," + At(f + 1, "up", slot.Center()));
  RunFor(0.7);
  EXPECT_FALSE(ui->uiComplete->object().ActiveInHierarchy());
  EXPECT_TRUE(ui->uiHud->object().ActiveInHierarchy());
  EXPECT_TRUE(ui->gamePad->ActiveInHierarchy());
}

TEST_F(DuelScene, HealthBarTemplateCarriesBothSliders) {
  auto bar = Resources::Load<Template>("healthBar");
  ASSERT_TRUE(bar);
  const Object& root = bar->Prototype();
  ASSERT_TRUE(root.GetComponent<Slider>()) << "health on the root";
  ASSERT_TRUE(root.GetComponent<Canvas>());
  EXPECT_TRUE(root.GetComponent<Canvas>()->IsWorldSpace());
  EXPECT_TRUE(root.GetComponent<healthRotation>()) << "the bar faces the camera";
  ASSERT_GE(root.ChildCount(), 3u);
  EXPECT_EQ(root.GetChild(2)->name, "staminaBar");
  EXPECT_TRUE(root.GetChild(2)->GetComponent<Slider>()) << "stamina on child 2";
  EXPECT_TRUE(root.GetComponent<Slider>()->fillRect);
  EXPECT_TRUE(root.GetChild(2)->GetComponent<Slider>()->fillRect);
}

TEST_F(DuelScene, TheDuelStartsWithBothFightersAndTheTitle) {
  GameManager* gm = GameManager::gameManager;
  LevelManagerDuel* ladder = LevelManagerDuel::levelManager;
  ASSERT_TRUE(gm && ladder);
  Frames(5);
  ASSERT_TRUE(gm->player) << "the player's fighter";
  ASSERT_TRUE(gm->enemy) << "the first enemy";
  EXPECT_EQ(ladder->textLevel->text, "LEVEL 1");
  EXPECT_GT(gm->enemy->transform().Position().x, gm->player->transform().Position().x);
  // The camera follows the player's body.
  CameraFollow* follow = Camera::Main()->object().GetComponent<CameraFollow>();
  ASSERT_TRUE(follow->cameraTarget);
  EXPECT_EQ(follow->cameraTarget->name, "Animated");
}

// Every part of a fighter's body takes strikes, but the fighter has one window: a second
// strike on another part within the second is ignored (and its limb stays armed), and one
// after the second lands.
TEST_F(DuelScene, AFighterTakesOneStrikePerSecondWhereverItIsStruck) {
  GameManager* gm = GameManager::gameManager;
  ASSERT_TRUE(gm);
  Frames(5);
  ASSERT_TRUE(gm->player && gm->enemy && gm->playerControl);
  gm->playerControl->evasionRate = 0;  // every enemy strike lands or is blocked
  gm->enHP = gm->plHP = 1e6f;
  RunForGameTime(1.1);  // past the receivers' first second

  struct Side {
    const char* struck;
    Object* target;
    Object* striker;
  };
  const Side sides[] = {{"the enemy", gm->enemy.Get(), gm->player.Get()},
                        {"the player", gm->player.Get(), gm->enemy.Get()}};
  for (const Side& side : sides) {
    SCOPED_TRACE(side.struck);
    std::vector<TargetHit*> receivers = side.target->GetComponentsInChildren<TargetHit>();
    ASSERT_GE(receivers.size(), 3u) << "strikes land all over the body";
    Object* handL = side.striker->FindChild("Marionette/Torso/Chest/Arm.L/Forearm.L/Hand.L");
    Object* handR = side.striker->FindChild("Marionette/Torso/Chest/Arm.R/Forearm.R/Hand.R");
    ASSERT_TRUE(handL && handR);
    const std::string by = side.striker->tag;
    auto struck = [&] {
      size_t n = 0;
      for (const auto& e : trace_.OfType("strike"))
        if (e["by"] == by) ++n;
      return n;
    };

    handL->GetComponent<AttackingBody>()->active = true;
    receivers[0]->ResolveStrike(*handL);
    ASSERT_EQ(struck(), 1u);
    // Its number pops up at the struck fighter's head.
    const Vec3 head = side.target->FindChild("Marionette/Torso/Chest/Head")->transform().Position();
    const auto popups = trace_.OfType("popup");
    ASSERT_FALSE(popups.empty());
    EXPECT_NEAR(popups.back()["x"].get<float>(), head.x - 0.25f, 1e-3f);
    EXPECT_NEAR(popups.back()["y"].get<float>(), head.y, 1e-3f);
    RunForGameTime(0.5);
    AttackingBody* second = handR->GetComponent<AttackingBody>();
    second->active = true;
    receivers[1]->ResolveStrike(*handR);
    receivers.back()->ResolveStrike(*handR);
    EXPECT_EQ(struck(), 1u) << "another part, half a second later";
    EXPECT_TRUE(second->active);
    RunForGameTime(0.6);
    second->active = true;
    receivers.back()->ResolveStrike(*handR);
    EXPECT_EQ(struck(), 2u) << "the second is over";
    second->active = false;
  }
}

// A landed blow is seen: the struck fighter flashes toward white and comes back to its own
// colours; a critical one also shakes the camera; the finishing blow calls "K.O." over the
// slow motion; the HUD's bars follow both health totals under the fighters' names.
TEST_F(DuelScene, ABlowIsSeenAndTheFinishingOneCalled) {
  GameManager* gm = GameManager::gameManager;
  ASSERT_TRUE(gm);
  Frames(5);
  ASSERT_TRUE(gm->enemy && gm->playerControl);
  RunForGameTime(1.1);
  Object* enemy = gm->enemy.Get();
  Object* hand = gm->player->FindChild("Marionette/Torso/Chest/Arm.L/Forearm.L/Hand.L");
  TargetHit* receiver = enemy->GetComponentInChildren<TargetHit>();
  MeshRenderer* chest = enemy->FindChild("Marionette/Torso/Chest")->GetComponentInChildren<MeshRenderer>();
  ASSERT_TRUE(hand && receiver && chest);
  const Color own = chest->color;
  Camera* camera = Camera::Main();
  EXPECT_EQ(At("Canvas/HUD/PlayerHealth/Name")->GetComponent<Text>()->text, "BRENNO");
  EXPECT_EQ(At("Canvas/HUD/EnemyHealth/Name")->GetComponent<Text>()->text, "THUG");
  Slider* enemyBar = At("Canvas/HUD/EnemyHealth/Bar")->GetComponent<Slider>();

  for (float crit : {0.0f, 1.0f}) {
    SCOPED_TRACE(crit ? "a critical hit" : "a normal hit");
    gm->playerControl->counterRate = crit;
    const Vec3 before = camera->transform().Position();
    hand->GetComponent<AttackingBody>()->active = true;
    receiver->ResolveStrike(*hand);
    EXPECT_GT(chest->color.r + chest->color.g + chest->color.b, own.r + own.g + own.b + 0.5f) << "the flash";
    Frames(1);
    Frames(1);
    const float moved = glm::length(camera->transform().Position() - before);
    if (crit) {
      EXPECT_GT(moved, 0.02f) << "the shake";
    } else {
      EXPECT_LT(moved, 0.02f);
    }
    RunForGameTime(1.1);
    EXPECT_EQ(chest->color, own) << "back to its own colours";
    Frames(1);
    EXPECT_FLOAT_EQ(enemyBar->Value(), gm->enHP);
  }

  gm->enHP = 1;
  hand->GetComponent<AttackingBody>()->active = true;
  receiver->ResolveStrike(*hand);
  ASSERT_EQ(trace_.OfType("knockOut").size(), 1u);
  Frames(30);
  CanvasGroup* call = At("Canvas/KO")->GetComponent<CanvasGroup>();
  EXPECT_EQ(call->alpha, 1) << "up through the slow motion";
  EXPECT_EQ(enemyBar->Value(), 0);
  RunFor(2);
  EXPECT_EQ(call->alpha, 0) << "and gone";
}

// The tutorial as shipped: its step dots stay clear of the fighter's floating bar as the
// fighter walks up to the dummy, and its last screen says, a line each, what stamina is, that
// dodges and blocks are chances the cards raise, and what the cards do.
TEST(TutorialScene, TheStepDotsStayClearOfTheBarAndTheEndTeachesTheRest) {
  SetLogToStderr(false);
  const fs::path prefs = fs::temp_directory_path() / ("ragfight_tutorial_scene_" + std::to_string(::getpid()) + ".json");
  fs::remove(prefs);
  app::AppOptions o;
  o.headless = true;
  o.scene = "1_Tutorial";
  o.content = RAGFIGHT_CONTENT_DIR;
  o.prefs = prefs.string();
  {
    app::Game game(o);
    ASSERT_EQ(game.Start(), 0);
    for (int i = 0; i < 3; ++i) game.Frame(kFrame);
    Object* player = Object::FindWithTag("Player");
    ActorControl* fighter = player ? player->GetComponent<ActorControl>() : nullptr;
    ASSERT_TRUE(fighter);
    Camera* camera = Camera::Main();
    ASSERT_TRUE(camera);
    Object* canvas = Object::Find("Canvas");
    ASSERT_TRUE(canvas);
    Input().Virtual().SetAxis("Horizontal", 1, InputFeed::Script);
    for (int frame = 0; frame < 90; ++frame) {
      game.Frame(kFrame);
      Object* bar = fighter->healthBar.Get();
      ASSERT_TRUE(bar);
      const RectTransform* barRect = bar->GetComponent<RectTransform>();
      // The bar's screen box, from its corners.
      Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
      for (float fx : {0.0f, 1.0f})
        for (float fy : {0.0f, 1.0f}) {
          const Vec3 p = camera->WorldToScreenPoint(bar->transform().TransformPoint(
              {(fx - barRect->pivot.x) * barRect->sizeDelta.x, (fy - barRect->pivot.y) * barRect->sizeDelta.y, 0}));
          lo = glm::min(lo, Vec2(p));
          hi = glm::max(hi, Vec2(p));
        }
      for (int i = 0; i < 5; ++i) {
        Object* pip = canvas->FindChild("Pip" + std::to_string(i));
        ASSERT_TRUE(pip);
        const UiRect r = pip->GetComponent<RectTransform>()->LaidOutRect();
        const bool apart = hi.x < r.position.x || lo.x > r.Max().x || hi.y < r.position.y || lo.y > r.Max().y;
        ASSERT_TRUE(apart) << "frame " << frame << ": the bar covers step dot " << i;
      }
    }
    Input().Virtual().SetAxis("Horizontal", 0, InputFeed::Script);
    Object* tips = canvas->FindChild("Fight/Tips");
    ASSERT_TRUE(tips);
    const std::string text = tips->GetComponent<Text>()->text;
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 3u);
    for (const char* word : {"yellow bar", "stamina", "Dodging and blocking are chances", "cards raise", "pick a card"})
      EXPECT_NE(text.find(word), std::string::npos) << word;
  }
  fs::remove(prefs);
}

// The largest boss of the ladder, drawn in a window: its head and its bar stand in the free
// part of the screen (below the title and the gem pill, between the stick and the strike
// buttons), and the bar's fill is what the screen shows there.
TEST(DuelPicture, TheLargestBossAndItsBarStayInTheFreePartOfTheScreen) {
  if (!std::getenv("DISPLAY")) {
    const char* required = std::getenv("RAGFIGHT_REQUIRE_GL");
    if (required && std::string(required) == "1") FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  SetLogToStderr(false);
  const fs::path dir = fs::temp_directory_path() / ("ragfight_boss_picture_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "mod/scenes");
  // The duel as shipped, started on the rung with the largest enemy.
  nlohmann::json scene = nlohmann::json::parse(std::ifstream(fs::path(RAGFIGHT_CONTENT_DIR) / "scenes/Tes.json"));
  nlohmann::json* ladder = nullptr;
  for (auto& o : scene["objects"])
    if (o.contains("components"))
      for (auto& c : o["components"])
        if (c["type"] == "LevelManagerDuel") ladder = &c;
  ASSERT_TRUE(ladder);
  int largest = 0;
  float largestScale = 0;
  for (size_t i = 0; i < (*ladder)["levels"].size(); ++i) {
    const std::string record = (*ladder)["levels"][i];
    const nlohmann::json rung =
        nlohmann::json::parse(std::ifstream(fs::path(RAGFIGHT_CONTENT_DIR) / (record + ".json")));
    if (rung["scale"][1].get<float>() > largestScale) {
      largestScale = rung["scale"][1];
      largest = static_cast<int>(i);
    }
  }
  ASSERT_GT(largestScale, 1.0f);
  (*ladder)["curLevel"] = largest;
  std::ofstream(dir / "mod/scenes/Tes.json") << scene.dump();

  constexpr long long kFrames = 90;
  app::AppOptions o;
  o.scene = "Tes";
  o.content = RAGFIGHT_CONTENT_DIR;
  o.mods = {(dir / "mod").string()};
  o.prefs = (dir / "prefs.json").string();
  o.dt = kFrame;
  o.frames = kFrames;
  o.screenshot = (dir / "duel.png").string();
  {
    LogCapture log;
    app::Game game(o);
    ASSERT_EQ(game.Start(), 0) << (log.Lines().empty() ? std::string() : log.Lines().back());
    if (game.Headless()) GTEST_SKIP() << "no window could be opened";
    for (long long i = 0; i < kFrames; ++i) game.Frame(kFrame);

    GameManager* gm = GameManager::gameManager;
    ASSERT_TRUE(gm && gm->enemyControl && gm->enemy);
    EXPECT_EQ(LevelManagerDuel::levelManager->curLevel, largest);
    // The free part, from the widgets as they were laid out.
    auto rect = [](const char* path) {
      Object* w = Object::Find("Canvas")->FindChild(path);
      return w ? w->GetComponent<RectTransform>()->LaidOutRect() : UiRect{};
    };
    const float top = std::max(rect("HUD/Title").Max().y, rect("HUD/Gems").Max().y);
    const float left = rect("HUD/GamePad/Fixed Joystick").Max().x;
    const float right = std::min(rect("HUD/GamePad/LPunch").position.x, rect("HUD/GamePad/LKick").position.x);
    ASSERT_LT(left, right);
    auto inFree = [&](Vec3 screen) {
      return screen.z > 0 && screen.x > left && screen.x < right && screen.y > top;
    };

    Camera* camera = Camera::Main();
    ASSERT_TRUE(camera);
    Object* head = gm->enemy->FindChild("Marionette/Torso/Chest/Head");
    ASSERT_TRUE(head);
    const Vec3 headOnScreen = camera->WorldToScreenPoint(head->transform().Position());
    EXPECT_TRUE(inFree(headOnScreen)) << "the boss's head at " << headOnScreen.x << ", " << headOnScreen.y;
    Object* bar = gm->enemyControl->healthBar.Get();
    ASSERT_TRUE(bar && bar->ActiveInHierarchy());
    const RectTransform* barRect = bar->GetComponent<RectTransform>();
    const Vec2 size = barRect->sizeDelta;
    // The bar's four corners and its middle.
    std::vector<Vec3> points;
    for (float fx : {0.0f, 0.5f, 1.0f})
      for (float fy : {0.0f, 0.5f, 1.0f})
        if ((fx == 0.5f) == (fy == 0.5f))
          points.push_back(camera->WorldToScreenPoint(bar->transform().TransformPoint(
              {(fx - barRect->pivot.x) * size.x, (fy - barRect->pivot.y) * size.y, 0})));
    for (const Vec3& p : points) EXPECT_TRUE(inFree(p)) << "a corner of the boss's bar at " << p.x << ", " << p.y;

    game.Finish();
    Image picture;
    std::string error;
    ASSERT_TRUE(LoadImageFile(o.screenshot, &picture, &error)) << error;
    const Vec3 middle = points[2];
    const uint8_t* px = picture.At(static_cast<int>(middle.x), static_cast<int>(middle.y));
    EXPECT_GT(px[1], px[0] + 40) << "the bar's green fill is on the screen";
    EXPECT_GT(px[1], px[2] + 40);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rf
