#pragma once
// The screens of a match: fades the HUD, shows the level-complete screen, the continue offer
// and the end-of-run screen, hides and shows the on-screen controls, asks the ad service for
// banners, interstitials and rewarded videos, and leaves the match.
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/tween/TweenHandle.h"

namespace rf {

class CanvasGroup;
class Slider;
class Text;

class UIManager : public Component {
  RF_COMPONENT(UIManager)
 public:
  // The scene's screens: set on creation (the last one created wins), cleared when it goes.
  inline static UIManager* uiManager = nullptr;

  Ref<CanvasGroup> uiHud;       // the in-fight HUD
  Ref<CanvasGroup> uiMenu;      // the match scene's start menu
  Ref<CanvasGroup> uiAgain;     // the continue offer after a defeat
  Ref<CanvasGroup> uiReward;    // the end-of-run screen, with the level reached
  Ref<CanvasGroup> uiComplete;  // the level-complete screen with the card draw
  Ref<Object> gamePad;          // the on-screen controls
  // Labels of the panels ("hs" is written by nothing).
  Ref<Text> tscore, tlevel, nlevel, ascore, alevel, hs, bscore, blevel, gem, reward, cscore, clevel, endlessDist;
  Ref<Slider> health;           // used by nothing
  Ref<Text> completeTitle;      // the level-complete screen's title
  Ref<Text> completePrize;      // its gem prize ("+10")
  Ref<Text> runGems;            // the end-of-run screen: gems earned in this run
  Ref<Text> bestLevel;          // the end-of-run screen: the best level ever reached

  static void Describe(TypeBuilder<UIManager>& t);

  // Play starts: HUD in, menu out, banner.
  void GameStart();
  // The start menu in, banner.
  void GameLoaded();
  // The player was beaten: the continue offer if a rewarded video is ready, else the end.
  void GameOver();
  // The end-of-run screen, 0.5 s later, with an interstitial request.
  void RestartGame();
  // Leaves the match: reloads the active scene.
  void GoHome();
  // Back to "Menu".
  void Retry();
  // To the scene of the next stored level (or a random one past the last).
  void Next();
  // The enemy was beaten: HUD out, the level-complete screen 1 s later.
  void CompleteGame();
  // An upgrade was chosen: controls and HUD back, level-complete screen out, interstitial.
  void NextGame();
  // The continue panel's button: hides the panel and plays the rewarded video.
  void LoadRewardAds();
  // A continue was granted: the controls and the HUD come back, the continue offer goes.
  void ResumeGame();
  // The level-complete screen's title and prize for a win paying `gems`; the ladder's last
  // rung is celebrated as its end.
  void ShowPrize(int gems, bool ladderDone);

  void OnCreate() override;
  // Label updates of the "SampleScene" and "Endless" scenes.
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void FadeIn(CanvasGroup* g);
  void FadeOut(CanvasGroup* g);
  // Hides a panel at once: its fade stops and its controls are dead from this moment.
  void Hide(CanvasGroup* g);
  void Fade(CanvasGroup* g, float to);
  // Runs `step` after `seconds` of game time: a zero-length move of this object's x to 0.
  void After(float seconds, std::function<void()> step);

  int score = 0;  // last score shown by the "SampleScene" labels
  int level = 0;  // last level number shown by the "SampleScene" labels
  // The fade running on each panel, so a new fade replaces it instead of racing it.
  struct PanelFade {
    Ref<CanvasGroup> panel;
    TweenHandle tween;
  };
  std::vector<PanelFade> fades_;
};

}  // namespace rf
