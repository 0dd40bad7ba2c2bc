#pragma once
// The autoplay bot (`ragfight --autoplay`): plays the player's side of a duel through the
// same on-screen controls a person touches. A thumb holds the stick to walk into range and
// lets go to stand; another taps the four strike buttons as stamina allows; on the
// level-complete panel it taps the heal when low on health, else the best settled card slot, on the continue offer "NoThanks",
// on a full-screen ad its close control, and in the menus the control that leads to the fight. It touches the screen only: fingers go
// in as touch events at the controls' laid-out rectangles, and every effect follows from the
// widgets and components a real touch reaches. When the end-of-run screen is up it stops the
// run.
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
