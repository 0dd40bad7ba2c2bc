#pragma once
// The autoplay bot (`ragfight --autoplay`): plays the player's side of a duel (or of a rumble) through the
// same on-screen controls a person touches. A thumb holds the stick to walk into range and
// lets go to stand; another taps the four strike buttons as stamina allows; on the
// level-complete panel it taps the heal when low on health (or short of full before a boss),
// else the best settled card slot; on the continue offer "NoThanks", on a full-screen ad its
// close control, and in the menus the control that leads to the fight. It touches the screen
// only: fingers go in as touch events at the controls' laid-out rectangles, and every effect
// follows from the widgets and components a real touch reaches. When the end-of-run screen is
// up it stops the run.
//
// In a rumble it steers the fighter with the stick toward the enemy it faces (or lines a living one
// up in front of it once that one is down) and punches with fingers on the screen halves: quick
// taps for straight punches, holds for wound-up strong ones. On the "cleared" panel it goes on to
// the next level; on the defeat panel it stops the run.
//
// It also tallies what happened from the game's trace (strikes, deaths, gems, titles) into a
// summary that the app prints at the end and puts in its report.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Engine.h"
#include "runtime/core/Math.h"

namespace rf {
class Button;
class CanvasGroup;
class TraceCapture;
}  // namespace rf

namespace rf::app {

// What an autoplay run came to.
struct AutoplaySummary {
  int levelsWon = 0;       // enemies beaten
  int levelReached = 0;    // the highest level whose title was shown (0: no duel started)
  int gemsEarned = 0;      // gems paid for won levels
  int gemBalance = -1;     // the balance after the last payment; -1 when nothing was paid
  bool gemsSaved = true;   // that balance is the one on disk (false: its save failed)
  int hitsLanded = 0;      // the player's strikes that hurt the enemy, critical ones included
  int critsLanded = 0;     // of those, critical
  int hitsTaken = 0;       // enemy strikes that hurt the player, blocked ones included
  int blocks = 0;          // of those, blocked (half damage)
  int dodges = 0;          // enemy strikes dodged
  int strikesThrown = 0;   // strike buttons the bot tapped
  bool beaten = false;     // the player's fighter was beaten
  std::vector<std::string> cardsChosen;  // the texts of the cards picked, in order
  // The rumble, when one was played.
  bool rumble = false;        // a rumble was fought
  int rumbleLevel = 0;        // the highest rumble level fought (1-based)
  int rumbleCleared = 0;      // rumble levels cleared
  int enemiesBeaten = 0;      // rumble enemies whose body died
  int punchesThrown = 0;      // punches the bot's fingers threw
  int headHitsLanded = 0;     // head hits on enemies
  int headHitsTaken = 0;      // head hits on the player's fighter

  // One phrase: "beaten on level 3", "fighting on level 2 when the run ended", ...
  std::string Outcome() const;
  // The report's "autoplay" object.
  nlohmann::json ToJson() const;
  // A few lines for people, each ending in a newline.
  std::string Text() const;
};

class Autoplay : public EngineSystem {
 public:
  // How far apart (metres along x) the two fighters' bodies may stand for the bot to strike.
  static constexpr float kReach = 1.15f;
  // Closer than this the bot steps back.
  static constexpr float kTooClose = 0.55f;
  // Game seconds between two strike taps.
  static constexpr double kStrikeInterval = 0.4;
  // Real seconds a screen or an ad has been up before the bot taps on it.
  static constexpr double kSettle = 0.6;
  // Rumble: the distance (m, between the roots) from which the bot's fighter punches.
  static constexpr float kRumbleReach = 0.75f;
  // Game seconds between two rumble punches, and how long a strong punch is held.
  static constexpr double kPunchInterval = 0.3;
  static constexpr double kStrongHold = 0.4;
  static constexpr int kStrongEvery = 5;  // every fifth rumble punch is a strong one

  Autoplay();
  ~Autoplay() override;

  // Before the input system, so this frame's touches are played in this frame.
  int Order() const override { return -200; }
  void BeginFrame() override;
  void SceneChanged() override;

  // The tally so far (counts the trace events not yet counted).
  const AutoplaySummary& Summary();
  // True once the bot has reached the end-of-run screen and asked the engine to stop.
  bool Stopped() const { return stopped_; }

 private:
  enum class Thumb { Stick, Tap };
  struct Finger {
    long long id = 0;
    bool down = false;
    Vec2 position{0, 0};
    bool liftNext = false;  // a tap: lifted in the next frame
  };

  void Tally();
  void Fight();
  void FightRumble();
  // Puts the thumb on the stick's centre when it is not there yet (true: it just landed).
  bool GrabStick(Vec2 centre);
  // Holds the stick so the fighter walks along a ground direction (length 0..1, world space).
  void Steer(Vec3 direction);
  // Puts a finger on a half of the screen (−1 left, 1 right) for `seconds` of game time.
  void Press(int side, double seconds);
  void ChooseCard();
  void NavigateMenus();
  void FinishRun();

  // Holds the stick towards `direction` (−1 back, 1 forward); 0 lets it go.
  void Stick(int direction);
  // Touches a named control for one frame; false when it is not on the screen.
  bool TapControl(std::string_view name);
  // Touches a screen point for one frame.
  void TapAt(Vec2 screenPosition);
  // Lets go of every finger the bot holds.
  void LiftAll();
  // True when a panel is fully shown and was not tapped a moment ago.
  bool PanelTapDue(const CanvasGroup* panel) const;
  // True when the button can take a tap now.
  static bool Ready(const Button* button);

  std::unique_ptr<TraceCapture> capture_;
  AutoplaySummary summary_;
  Finger stick_;
  Finger tap_;
  Finger hold_;              // a rumble finger on a screen half
  double holdUntil_ = 0;     // game time its hold ends
  std::string rumblePlayer_;  // the name of the rumble player's fighter
  int stickDirection_ = 0;
  long long nextTouchId_ = 1000;
  int nextStrike_ = 0;
  double lastStrike_ = -1e9;
  double lastMenuTap_ = -1e9;
  double sceneSince_ = 0;
  double adSince_ = -1;     // real time a full-screen ad was first seen, or −1
  int panel_ = 0;             // the panel up: 0 none, 1 level complete, 2 continue, 3 end of run
  double lastPanelTap_ = -1e9;  // real time of the last tap on that panel
  bool stopped_ = false;
};

// Adds the bot to the engine. Refused (logged, false) when an input script also drives.
bool InstallAutoplay(Engine& engine, bool scriptGiven);

}  // namespace rf::app
