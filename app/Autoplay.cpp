#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "duel/ActorControl.h"
#include "duel/EnemyControl.h"
#include "match/DataCards.h"
#include "match/GameManager.h"
#include "match/LevelManagerDuel.h"
#include "match/RandomCards.h"
#include "match/UIManager.h"
#include "ragdoll/RagdollSystem.h"
#include "rumble/GameManagerNew.h"
#include "rumble/LevelManagerNew.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/core/Time.h"
#include "runtime/core/Trace.h"
#include "runtime/input/InputSystem.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UiSystem.h"

namespace rf::app {

namespace {

// The strike buttons, tapped in turn: left punch, right punch, then the kicks.
constexpr const char* kStrikeButtons[] = {"LPunch", "RPunch", "LKick", "RKick"};
// The stick's name in the HUD.
constexpr const char* kStick = "Fixed Joystick";
// The close control of a full-screen ad.
constexpr const char* kAdClose = "AdClose";
// How far the thumb pushes the stick off its centre, in widths of the stick.
constexpr float kStickThrow = 0.45f;
// The operations of the controls that lead towards the duel, best first.
constexpr const char* kWaysToFight[] = {"GoFight", "GoPlayDuel", "playGame"};
// The level-complete panel's heal, and the share of the maximum health below which the bot takes it.
constexpr const char* kHeal = "Heal";
constexpr float kHealBelow = 0.5f;
constexpr float kHealBeforeBoss = 0.85f;
// Real seconds between two taps on a menu or panel: one that does not react is not hammered.
constexpr double kMenuTapInterval = 1.5;

bool Shown(const CanvasGroup* panel) { return panel && panel->object().ActiveInHierarchy(); }

// The screen rectangle a button was laid out in, if it is on the screen.
std::optional<UiRect> RectOf(const Button& button) {
  const RectTransform* rt = button.object().GetComponent<RectTransform>();
  if (!rt || rt->LaidOutCanvas() == nullptr) return std::nullopt;
  const UiRect r = rt->LaidOutRect();
  if (r.size.x <= 0 || r.size.y <= 0) return std::nullopt;
  return r;
}

// How much the bot wants the card at this catalogue position, given the fighter now: the
// chances first (they cap at 0.4, past which the card does nothing), then damage.
int CardWorth(int position, const ActorControl& pc) {
  constexpr float kRateCap = 0.4f;
  switch (position) {
    case 5: return pc.evasionRate < kRateCap ? 60 : 0;
    case 6: return pc.blockRate < kRateCap ? 55 : 0;
    case 4: return pc.counterRate < kRateCap ? 50 : 0;
    case 1: return 40;
    case 2: return 30;
    case 0: return 20;
    case 3: return 10;
    default: return -1;
  }
}

// A card's printed text as one plain line: its first line without the rich-text tags.
std::string PlainLine(const std::string& richText) {
  std::string out;
  bool inTag = false;
  for (char c : richText) {
    if (c == '\n') break;
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag) out += c;
  }
  return out;
}

}  // namespace

// ---- summary --------------------------------------------------------------------------------

std::string AutoplaySummary::Outcome() const {
  if (rumble && levelReached == 0) {
    const std::string level = std::to_string(rumbleLevel);
    if (beaten) return "beaten on rumble level " + level;
    if (rumbleCleared > 0)
      return "cleared " + std::to_string(rumbleCleared) + " rumble level" + (rumbleCleared > 1 ? "s" : "") +
             ", on level " + level + " when the run ended";
    return "fighting on rumble level " + level + " when the run ended";
  }
  const std::string level = std::to_string(levelReached);
  if (beaten) return "beaten on level " + level;
  if (levelReached == 0) return "no duel was fought";
  if (levelsWon >= levelReached) return "won level " + level + "; the run ended before the next";
  return "fighting on level " + level + " when the run ended";
}

nlohmann::json AutoplaySummary::ToJson() const {
  return {{"outcome", Outcome()},     {"beaten", beaten},         {"levelsWon", levelsWon},
          {"levelReached", levelReached}, {"gemsEarned", gemsEarned}, {"gemBalance", gemBalance},
          {"gemsSaved", gemsSaved},
          {"hitsLanded", hitsLanded}, {"critsLanded", critsLanded}, {"hitsTaken", hitsTaken},
          {"blocks", blocks},         {"dodges", dodges},         {"strikesThrown", strikesThrown},
          {"cardsChosen", cardsChosen}, {"rumble", rumble}, {"rumbleLevel", rumbleLevel},
          {"rumbleCleared", rumbleCleared}, {"enemiesBeaten", enemiesBeaten},
          {"punchesThrown", punchesThrown}, {"headHitsLanded", headHitsLanded},
          {"headHitsTaken", headHitsTaken}};
}

std::string AutoplaySummary::Text() const {
  std::string s = "Autoplay: " + Outcome() + "\n";
  s += "  levels won: " + std::to_string(levelsWon) + "\n";
  s += "  gems: +" + std::to_string(gemsEarned);
  if (gemBalance >= 0) s += " (balance " + std::to_string(gemBalance) + (gemsSaved ? ")" : ", not saved)");
  s += "\n";
  s += "  hits landed: " + std::to_string(hitsLanded) + " (" + std::to_string(critsLanded) + " critical) of " +
       std::to_string(strikesThrown) + " strikes thrown\n";
  s += "  hits taken: " + std::to_string(hitsTaken) + " (" + std::to_string(blocks) + " blocked), " +
       std::to_string(dodges) + " dodged\n";
  if (rumble) {
    s += "  rumble: level " + std::to_string(rumbleLevel) + ", " + std::to_string(rumbleCleared) +
         " cleared, " + std::to_string(enemiesBeaten) + " enemies beaten\n";
    s += "  punches: " + std::to_string(punchesThrown) + " thrown, " + std::to_string(headHitsLanded) +
         " head hits landed, " + std::to_string(headHitsTaken) + " taken\n";
  }
  if (!cardsChosen.empty()) {
    s += "  cards chosen:";
    for (size_t i = 0; i < cardsChosen.size(); ++i) s += (i ? ", " : " ") + cardsChosen[i];
    s += "\n";
  }
  return s;
}

// ---- the bot --------------------------------------------------------------------------------

Autoplay::Autoplay() : capture_(std::make_unique<TraceCapture>()) {}

Autoplay::~Autoplay() = default;

void Autoplay::Tally() {
  if (capture_->Events().empty()) return;
  for (const nlohmann::json& e : capture_->Events()) {
    const std::string type = e.value("event", "");
    if (type == "strike") {
      const std::string outcome = e.value("outcome", "");
      if (e.value("by", "") == "Player") {
        if (outcome == "hit" || outcome == "crit") ++summary_.hitsLanded;
        if (outcome == "crit") ++summary_.critsLanded;
      } else if (outcome == "dodge") {
        ++summary_.dodges;
      } else {
        ++summary_.hitsTaken;
        if (outcome == "block") ++summary_.blocks;
      }
    } else if (type == "death") {
      if (e.value("who", "") == "Enemy")
        ++summary_.levelsWon;
      else
        summary_.beaten = true;
    } else if (type == "gems") {
      summary_.gemsEarned += e.value("amount", 0);
      summary_.gemBalance = e.value("balance", summary_.gemBalance);
      summary_.gemsSaved = e.value("saved", true);
    } else if (type == "title") {
      summary_.levelReached = std::max(summary_.levelReached, e.value("level", 0));
    } else if (type == "ragdollHeadHit") {
      if (e.value("who", "") == rumblePlayer_)
        ++summary_.headHitsTaken;
      else
        ++summary_.headHitsLanded;
    } else if (type == "ragdollDeath") {
      if (e.value("who", "") == rumblePlayer_)
        summary_.beaten = true;
      else
        ++summary_.enemiesBeaten;
    } else if (type == "rumbleEnd") {
      summary_.rumbleLevel = std::max(summary_.rumbleLevel, e.value("level", 0));
      if (e.value("outcome", "") == "cleared") ++summary_.rumbleCleared;
    }
  }
  // A fresh capture: the counted events are not kept for the whole run.
  capture_.reset();
  capture_ = std::make_unique<TraceCapture>();
}

const AutoplaySummary& Autoplay::Summary() {
  Tally();
  return summary_;
}

void Autoplay::SceneChanged() {
  // The fingers leave the glass with the old screen; the new one is looked at afresh.
  Tally();
  LiftAll();
  sceneSince_ = Time::UnscaledTimeSinceStart();
  panel_ = 0;
  lastPanelTap_ = -1e9;
}

void Autoplay::BeginFrame() {
  Tally();
  // A tap lasts one frame.
  if (tap_.down && tap_.liftNext) {
    Input().TouchEnded(tap_.id, tap_.position);
    tap_.down = false;
  }
  UiSystem* ui = UiSystem::Find();
  if (stopped_ || !ui) return;

  // A full-screen ad covers the game (and pauses it): looked at for a moment, then closed.
  if (ui->FindControlRect(kAdClose)) {
    LiftAll();
    const double now = Time::UnscaledTimeSinceStart();
    if (adSince_ < 0) adSince_ = now;
    if (now - adSince_ >= kSettle) TapControl(kAdClose);
    return;
  }
  adSince_ = -1;

  if (GameManagerNew::gameManager) {
    FightRumble();
    return;
  }
  GameManager* gm = GameManager::gameManager;
  UIManager* screens = UIManager::uiManager;
  if (!gm || !screens || !LevelManagerDuel::levelManager) {
    NavigateMenus();
    return;
  }
  const int panel = Shown(screens->uiReward.Get())     ? 3
                    : Shown(screens->uiAgain.Get())    ? 2
                    : Shown(screens->uiComplete.Get()) ? 1
                                                       : 0;
  if (panel != panel_) {
    panel_ = panel;
    lastPanelTap_ = -1e9;
  }
  if (panel != 0) Stick(0);
  switch (panel) {
    case 3:
      // The end of the run: once the screen is fully in, the bot is done.
      if (screens->uiReward->alpha >= 0.999f) FinishRun();
      return;
    case 2:
      // No video: straight on to the end-of-run screen.
      if (PanelTapDue(screens->uiAgain.Get()) && TapControl("NoThanks")) lastPanelTap_ = Time::UnscaledTimeSinceStart();
      return;
    case 1:
      ChooseCard();
      return;
    default:
      Fight();
  }
}

void Autoplay::Fight() {
  GameManager* gm = GameManager::gameManager;
  UIManager* screens = UIManager::uiManager;
  ActorControl* pc = gm->playerControl.Get();
  EnemyControl* ec = gm->enemyControl.Get();
  const bool padUp = screens->gamePad && screens->gamePad->ActiveInHierarchy();
  if (!pc || !ec || !padUp || gm->isOver || ec->isDead || !pc->bodyPos || !ec->bodyPos) {
    Stick(0);
    return;
  }
  const float gap = ec->bodyPos->transform().Position().x - pc->bodyPos->transform().Position().x;
  if (gap > kReach) {
    Stick(1);
    return;
  }
  if (gap < kTooClose) {
    Stick(-1);
    return;
  }
  // In range: the thumb leaves the stick (with no finger down the fighter stands), and the
  // other one strikes whenever there is stamina for it.
  Stick(0);
  const double now = Time::TimeSinceStart();
  if (pc->curStamina < 1 || now - lastStrike_ < kStrikeInterval || tap_.down) return;
  const char* button = kStrikeButtons[nextStrike_ % std::size(kStrikeButtons)];
  if (TapControl(button)) {
    ++nextStrike_;
    ++summary_.strikesThrown;
    lastStrike_ = now;
  }
}

void Autoplay::FightRumble() {
  GameManagerNew* gm = GameManagerNew::gameManager;
  RagdollSystem* me = gm->player.ragdoll.Get();
  if (!me) return;
  rumblePlayer_ = me->object().name;
  summary_.rumble = true;
  if (const LevelManagerNew* levels = LevelManagerNew::levelManager)
    summary_.rumbleLevel = std::max(summary_.rumbleLevel, levels->curLevel + 1);
  const double now = Time::TimeSinceStart();
  if (hold_.down && now >= holdUntil_) {
    Input().TouchEnded(hold_.id, hold_.position);
    hold_.down = false;
  }
  // The end: on to the next level after a cleared one; a defeat ends the run.
  for (const char* panel : {"Cleared", "Defeat"}) {
    Object* p = Object::Find(panel);
    if (!p || !p->ActiveInHierarchy()) continue;
    Steer({0, 0, 0});
    if (std::string(panel) == "Defeat") {
      FinishRun();
      return;
    }
    const double real = Time::UnscaledTimeSinceStart();
    if (tap_.down || real - lastPanelTap_ < kMenuTapInterval || real - sceneSince_ < kSettle) return;
    if (UiSystem* ui = UiSystem::Find()) ui->Layout();
    if (TapControl("Next") || TapControl("Menu")) lastPanelTap_ = real;
    return;
  }
  if (me->isDead) {
    Steer({0, 0, 0});
    return;
  }
  // Whom to fight: the enemy it faces while that one stands; after it, the nearest standing one,
  // lined up between the fighter and the one it still faces.
  const Vec3 at = me->object().transform().Position();
  const Object* faced = gm->activeEnemy.gameObject.Get();
  const RagdollSystem* facedBody = gm->activeEnemy.ragdoll.Get();
  Vec3 goal = at;
  const Object* foe = nullptr;
  if (faced && facedBody && !facedBody->isDead) {
    foe = faced;
    goal = faced->transform().Position();
  } else {
    float nearest = 1e9f;
    for (const ActorClass& e : gm->enemies) {
      const RagdollSystem* body = e.ragdoll.Get();
      if (!body || body->isDead || !e.gameObject) continue;
      const float d = glm::length(e.gameObject->transform().Position() - at);
      if (d < nearest) nearest = d, foe = e.gameObject.Get();
    }
    if (!foe) {
      Steer({0, 0, 0});
      return;
    }
    goal = foe->transform().Position();
    if (faced) {
      Vec3 line = goal - faced->transform().Position();
      line.y = 0;
      if (glm::length(line) > 1e-3f) goal += glm::normalize(line) * kRumbleReach;
    }
  }
  Vec3 to = goal - at;
  to.y = 0;
  Vec3 toFoe = foe->transform().Position() - at;
  toFoe.y = 0;
  const bool inReach = glm::length(toFoe) <= kRumbleReach * 1.15f;
  const float off = glm::length(to) - (foe == faced ? kRumbleReach : 0.0f);
  if (off > 0.1f)
    Steer(glm::normalize(to) * std::min(1.0f, off));
  else if (foe == faced && glm::length(toFoe) < kRumbleReach * 0.6f)
    Steer(-glm::normalize(toFoe) * 0.5f);
  else
    Steer({0, 0, 0});
  if (!inReach || hold_.down || now - lastStrike_ < kPunchInterval) return;
  // Quick straight punches from alternate hands, now and then a wound-up strong punch.
  const int side = nextStrike_ % 2 == 0 ? -1 : 1;
  Press(side, nextStrike_ % kStrongEvery == kStrongEvery - 1 ? kStrongHold : 0.05);
  ++nextStrike_;
  ++summary_.punchesThrown;
  lastStrike_ = now;
}

void Autoplay::ChooseCard() {
  GameManager* gm = GameManager::gameManager;
  const DataCards* data = DataCards::data;
  UIManager* screens = UIManager::uiManager;
  if (!PanelTapDue(screens->uiComplete.Get())) return;
  RandomCards* draw = screens->uiComplete->object().GetComponentInChildren<RandomCards>();
  ActorControl* pc = gm->playerControl.Get();
  if (!draw || !data || !pc || draw->object().ChildCount() < 3) return;
  // Low on health, or short of full before a boss: half of it back is worth more than any card.
  const LevelManagerDuel* ladder = LevelManagerDuel::levelManager;
  const bool bossNext = ladder && (ladder->curLevel + 2) % 5 == 0;
  if (gm->plHP < (bossNext ? kHealBeforeBoss : kHealBelow) * pc->maxHP && TapControl(kHeal)) {
    lastPanelTap_ = Time::UnscaledTimeSinceStart();
    summary_.cardsChosen.push_back("Heal");
    return;
  }
  // Every slot settled (its button back on): read the three cards and take the best.
  Button* slots[3] = {};
  for (int i = 0; i < 3; ++i) {
    slots[i] = draw->object().GetChild(static_cast<size_t>(i))->GetComponent<Button>();
    if (!Ready(slots[i])) return;
  }
  int best = 0;
  int bestWorth = -2;
  for (int i = 0; i < 3; ++i) {
    const int worth = CardWorth(data->GetChoosenID(i), *pc);
    if (worth > bestWorth) {
      best = i;
      bestWorth = worth;
    }
  }
  if (UiSystem* ui = UiSystem::Find()) ui->Layout();
  const std::optional<UiRect> r = RectOf(*slots[best]);
  if (!r) return;
  TapAt(r->Center());
  lastPanelTap_ = Time::UnscaledTimeSinceStart();
  const Card* card = data->cardIds[static_cast<size_t>(best)];
  summary_.cardsChosen.push_back(card ? PlainLine(card->text) : "?");
}

void Autoplay::NavigateMenus() {
  Stick(0);
  const double now = Time::UnscaledTimeSinceStart();
  if (tap_.down || now - sceneSince_ < kSettle || now - lastMenuTap_ < kMenuTapInterval) return;
  if (!Engine::Exists()) return;
  if (UiSystem* ui = UiSystem::Find()) ui->Layout();
  Scene& scene = Engine::Current().ActiveScene();
  for (const char* way : kWaysToFight) {
    Button* found = nullptr;
    for (size_t i = 0; i < scene.RootCount() && !found; ++i) {
      for (Button* b : scene.GetRoot(i)->GetComponentsInChildren<Button>()) {
        if (!Ready(b)) continue;
        const bool leads = std::any_of(b->onClick.begin(), b->onClick.end(),
                                       [&](const ButtonBinding& bind) { return bind.method == way; });
        if (leads && RectOf(*b)) {
          found = b;
          break;
        }
      }
    }
    if (found) {
      TapAt(RectOf(*found)->Center());
      lastMenuTap_ = now;
      return;
    }
  }
}

void Autoplay::FinishRun() {
  LiftAll();
  stopped_ = true;
  Tally();
  Log("Autoplay: the run is over (" + summary_.Outcome() + ")");
  if (Engine::Exists()) Engine::Current().Quit();
}

// ---- fingers --------------------------------------------------------------------------------

void Autoplay::Stick(int direction) {
  if (direction == 0) {
    if (stick_.down) Input().TouchEnded(stick_.id, stick_.position);
    stick_.down = false;
    stickDirection_ = 0;
    return;
  }
  UiSystem* ui = UiSystem::Find();
  const std::optional<UiRect> rect = ui ? ui->FindControlRect(kStick) : std::nullopt;
  if (!rect) return;
  const Vec2 centre = rect->Center();
  if (GrabStick(centre)) return;
  if (direction == stickDirection_) return;
  stickDirection_ = direction;
  stick_.position = centre + Vec2{static_cast<float>(direction) * rect->size.x * kStickThrow, 0};
  Input().TouchMoved(stick_.id, stick_.position);
}

bool Autoplay::GrabStick(Vec2 centre) {
  if (stick_.down) return false;
  // The thumb lands on the stick's centre and pushes from there in the next frame.
  stick_.id = nextTouchId_++;
  stick_.down = true;
  stick_.position = centre;
  stickDirection_ = 0;
  Input().TouchStarted(stick_.id, centre);
  return true;
}

void Autoplay::Steer(Vec3 direction) {
  const float amount = glm::length(direction);
  if (amount < 1e-3f) {
    Stick(0);
    return;
  }
  UiSystem* ui = UiSystem::Find();
  const std::optional<UiRect> rect = ui ? ui->FindControlRect(kStick) : std::nullopt;
  const Object* cam = Object::FindWithTag("MainCamera");
  if (!rect || !cam) return;
  // The stick moves the fighter relative to the camera's view on the ground.
  Vec3 forward = cam->transform().Forward();
  forward.y = 0;
  if (glm::length(forward) < 1e-4f) return;
  forward = glm::normalize(forward);
  const Vec3 right{forward.z, 0, -forward.x};
  const Vec2 values{glm::dot(direction, right), glm::dot(direction, forward)};
  const Vec2 centre = rect->Center();
  const Vec2 to = centre + Vec2{values.x, -values.y} * (rect->size.x * kStickThrow / std::max(1.0f, amount));
  if (GrabStick(centre)) return;
  stickDirection_ = 2;  // steered: a later Stick(±1) moves it again
  if (glm::length(to - stick_.position) < 0.5f) return;
  stick_.position = to;
  Input().TouchMoved(stick_.id, to);
}

void Autoplay::Press(int side, double seconds) {
  UiSystem* ui = UiSystem::Find();
  if (!ui || hold_.down) return;
  const Vec2 screen = ui->ScreenSize();
  // High on the screen, clear of the stick, the back control and the panels' buttons.
  const Vec2 at{screen.x * (side < 0 ? 0.3f : 0.72f), screen.y * 0.42f};
  if (ui->IsOverControl(at)) return;
  hold_.id = nextTouchId_++;
  hold_.down = true;
  hold_.position = at;
  holdUntil_ = Time::TimeSinceStart() + seconds;
  Input().TouchStarted(hold_.id, at);
}

bool Autoplay::TapControl(std::string_view name) {
  UiSystem* ui = UiSystem::Find();
  const std::optional<UiRect> rect = ui ? ui->FindControlRect(name) : std::nullopt;
  if (!rect) return false;
  TapAt(rect->Center());
  return true;
}

void Autoplay::TapAt(Vec2 screenPosition) {
  if (tap_.down) return;
  tap_.id = nextTouchId_++;
  tap_.down = true;
  tap_.liftNext = true;
  tap_.position = screenPosition;
  Input().TouchStarted(tap_.id, screenPosition);
}

void Autoplay::LiftAll() {
  Stick(0);
  if (hold_.down) Input().TouchEnded(hold_.id, hold_.position);
  hold_.down = false;
  if (tap_.down) Input().TouchEnded(tap_.id, tap_.position);
  tap_.down = false;
}

bool Autoplay::PanelTapDue(const CanvasGroup* panel) const {
  // Fully in (not fading in, nor out after a choice), and not tapped just now.
  return panel && !tap_.down && panel->alpha >= 0.999f &&
         Time::UnscaledTimeSinceStart() - lastPanelTap_ >= kMenuTapInterval;
}

bool Autoplay::Ready(const Button* button) {
  return button && button->IsInteractable() && CanvasGroup::EffectiveAlpha(button->object()) > 0.5f;
}

bool InstallAutoplay(Engine& engine, bool scriptGiven) {
  if (scriptGiven) {
    Log("--autoplay and --input both drive the player: give one of them");
    return false;
  }
  engine.AddSystem(std::make_unique<Autoplay>());
  return true;
}

}  // namespace rf::app
