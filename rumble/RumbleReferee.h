#pragma once
// The end of a rumble: when every enemy's body is dead the level is cleared (it pays gems and,
// a moment later, shows the "cleared" panel with the time taken and the enemies beaten); when
// the player's body dies, the defeat panel. Their controls play the level again, go on to the
// next level, or return to the menu. The level reached is kept in the store, so the menu's
// Rumble route comes back to it.
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class Text;

class RumbleReferee : public Component {
  RF_COMPONENT(RumbleReferee)
 public:
  // Gems paid for a cleared level, as for a won duel.
  static constexpr int kGemsPerLevel = 10;

  Ref<Object> clearedPanel;  // shown when the level is cleared; authored inactive
  Ref<Object> defeatPanel;   // shown when the player is beaten; authored inactive
  Ref<Text> clearedText;     // the cleared panel's line: time taken and enemies beaten
  Ref<Text> defeatText;      // the defeat panel's line
  Ref<Object> nextControl;   // the cleared panel's "next" control, hidden on the last level
  Ref<Object> fight;         // active while the fight goes on, hidden with the panel's coming (the
                             // pause control shows with it); optional
  float panelDelay = 1.5f;   // game seconds from the deciding death to its panel

  static void Describe(TypeBuilder<RumbleReferee>& t);

  // The controls of the two panels.
  void Again();
  void Next();
  void Menu();

  // The outcome so far: "" while fighting, else "cleared" or "defeat".
  const std::string& Outcome() const { return outcome; }
  int Beaten() const { return beaten; }
  // The line shown on the cleared panel for a time in seconds and a count of enemies.
  static std::string ClearedLine(double seconds, int beaten, int gems);

  void OnStart() override;
  void OnFrame() override;

 private:
  void Decide(const char* how);
  void ShowPanel();

  std::string outcome;   // "" while fighting
  double startedAt = 0;  // game time of the first frame
  double endedAt = 0;    // game time of the deciding death
  float sinceEnd = 0;    // game seconds since then
  bool shown = false;    // the panel is up
  int beaten = 0;        // enemies whose body is dead (or gone)
  int paid = 0;          // gems the cleared level paid
};

}  // namespace rf
