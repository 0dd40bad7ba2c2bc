#pragma once
// The pause control of a match and its panel. The control ("Pause", top left) stops game time
// with a real pause of the runtime, so nothing moves (physics, tweens, timers, animation) and
// no running slow motion can start it again; the panel offers resume, the settings and quit to
// the menu. Time runs again on resume, or when the panel's scene ends. The pause key does the
// same as the control and, while paused, as resume.
#include <string>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/core/Time.h"

namespace rf {

class SettingsPanel;

class PauseMenu : public Component {
  RF_COMPONENT(PauseMenu)
 public:
  // Canvas order: above the scene's screens, below the settings panel.
  static constexpr int kOrder = 700;
  // The virtual button that pauses and resumes (Escape, P or a pad's Start on the desktop).
  static constexpr const char* kPauseButton = "Pause";

  Ref<Object> showWith;           // the control shows only while this is active (the on-screen
                                  // controls); empty: always
  std::string menuScene = "Menu"; // where quit goes
  Vec2 position = {28, -28};      // the control's top-left corner from the screen's, in
                                  // reference pixels (y up): clear of what the scene puts there

  static void Describe(TypeBuilder<PauseMenu>& t);

  // Stops game time and shows the panel.
  void Pause();
  // Hides the panel and lets game time run.
  void Resume();
  // Shows the settings over the panel; the panel comes back when they close.
  void OpenSettings();
  // Lets game time run and loads the menu scene.
  void QuitToMenu();
  // True while this menu holds game time still.
  bool IsPaused() const { return hold_.Held(); }

  void OnStart() override;
  // Follows the pause key and shows the control only while it can be used.
  void OnFrame() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Build();
  // True when the control can be used now: not paused, and the on-screen controls showing.
  bool Usable() const;
  // Shows the control only while it can be used.
  void ShowControl();

  Time::PauseHold hold_;
  Ref<Object> control_;
  Ref<Object> panel_;
  Ref<SettingsPanel> settings_;
};

}  // namespace rf
