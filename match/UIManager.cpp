/*
 * Switches the match's panels, times the steps between them and asks the ad service for banners
 * and videos. Screen methods start fades through FadeIn and FadeOut, which share one tween record
 * per panel in fades_, and postpone later steps with After. A lost duel goes through GameOver to
 * the continue offer or straight to the results; a won one goes through CompleteGame and back into
 * play with NextGame. The leaving methods load scenes, while OnFrame fills labels in two scenes
 * picked by name.
 */
#include "match/UIManager.h"

#include <algorithm>

#include "match/GameManager.h"
#include "match/LevelManagerDuel.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Trace.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "services/Ads.h"
#include "services/AudioManager.h"

namespace rf {

namespace {
// RestartGame waits just as long, so the offer has faded out before the results fade in.
constexpr float kFadeSeconds = 0.5f;

// A label that is not set is skipped, so one manager can serve scenes with different sets of
// labels.
void SetText(const Ref<Text>& label, const std::string& text) {
  if (Text* t = label.Get()) t->text = text;
}

// The ad service lives in the start-up scene; a match started on its own has none.
Ads* AdService() { return Ads::_instance; }
}  // namespace

void UIManager::Describe(TypeBuilder<UIManager>& t) {
  t.Field("uiHud", &UIManager::uiHud)
      .Field("uiMenu", &UIManager::uiMenu)
      .Field("uiAgain", &UIManager::uiAgain)
      .Field("uiReward", &UIManager::uiReward)
      .Field("uiComplete", &UIManager::uiComplete)
      .Field("gamePad", &UIManager::gamePad)
      .Field("tscore", &UIManager::tscore)
      .Field("tlevel", &UIManager::tlevel)
      .Field("nlevel", &UIManager::nlevel)
      .Field("ascore", &UIManager::ascore)
      .Field("alevel", &UIManager::alevel)
      .Field("hs", &UIManager::hs)
      .Field("bscore", &UIManager::bscore)
      .Field("blevel", &UIManager::blevel)
      .Field("gem", &UIManager::gem)
      .Field("reward", &UIManager::reward)
      .Field("cscore", &UIManager::cscore)
      .Field("clevel", &UIManager::clevel)
      .Field("endlessDist", &UIManager::endlessDist)
      .Field("health", &UIManager::health)
      .Field("completeTitle", &UIManager::completeTitle)
      .Field("completePrize", &UIManager::completePrize)
      .Field("runGems", &UIManager::runGems)
      .Field("bestLevel", &UIManager::bestLevel);
  // ShowPrize and ResumeGame are not registered here: they are called from code, not by name.
  t.Method("GameStart", &UIManager::GameStart)
      .Method("GameLoaded", &UIManager::GameLoaded)
      .Method("GameOver", &UIManager::GameOver)
      .Method("RestartGame", &UIManager::RestartGame)
      .Method("GoHome", &UIManager::GoHome)
      .Method("Retry", &UIManager::Retry)
      .Method("Next", &UIManager::Next)
      .Method("CompleteGame", &UIManager::CompleteGame)
      .Method("NextGame", &UIManager::NextGame)
      .Method("LoadRewardAds", &UIManager::LoadRewardAds);
}

void UIManager::OnCreate() { uiManager = this; }

// The check keeps a newer manager registered when an older one is destroyed after it.
void UIManager::OnDestroy() {
  if (uiManager == this) uiManager = nullptr;
}

// ---- fades and delays -----------------------------------------------------------------------
void UIManager::Fade(CanvasGroup* g, float to) {
  // The tween's callbacks hold this Ref rather than the raw pointer, so they find null if the
  // panel is destroyed meanwhile.
  Ref<CanvasGroup> panel(g);
  PanelFade* slot = nullptr;
  for (PanelFade& f : fades_) {
    if (f.panel == g) slot = &f;
  }
  if (!slot) {
    // Entries of destroyed panels go before the new one is added. The slot pointer is taken only
    // afterwards, since erasing or growing the vector can move its elements.
    std::erase_if(fades_, [](const PanelFade& f) { return !f.panel; });
    slot = &fades_.emplace_back(PanelFade{panel, {}});
  }
  // A fade-out still running would otherwise hide the panel just faded in when it completes.
  slot->tween.Kill();
  // A panel on its way out takes no more taps.
  g->interactable = to > 0;
  if (Trace::Enabled()) Trace::Emit("panel", {{"name", g->object().name}, {"alpha", to}});
  TweenHandle tween = Tween::To([panel] { return panel ? panel->alpha : 0.0f; },
                                [panel](float a) {
                                  if (CanvasGroup* p = panel.Get()) p->alpha = a;
                                },
                                to, kFadeSeconds);
  tween.SetLink(&g->object());
  // Only a fade-out switches the panel off at its end; a fade-in leaves it active and open to
  // taps.
  if (to <= 0)
    tween.OnComplete([panel] {
      if (CanvasGroup* p = panel.Get()) p->object().SetActive(false);
    });
  slot->tween = tween;
}

void UIManager::FadeIn(CanvasGroup* g) {
  if (!g) return;
  // Activated before the fade, so components that start work on activation, such as a card draw,
  // begin as the panel appears. The fade starts from 0 even if the panel was already visible.
  g->object().SetActive(true);
  g->alpha = 0;
  Fade(g, 1);
}

// Does not activate the panel, so fading out one that is already inactive shows nothing.
// RestartGame relies on this when GameOver skips the continue offer.
void UIManager::FadeOut(CanvasGroup* g) {
  if (!g) return;
  g->alpha = 1;
  Fade(g, 0);
}

// The immediate form of FadeOut. A running fade is stopped first, or it would go on writing alpha
// after the panel is hidden.
void UIManager::Hide(CanvasGroup* g) {
  if (!g) return;
  for (PanelFade& f : fades_)
    if (f.panel == g) f.tween.Kill();
  // Read before the panel is switched off, so hiding a panel that is already hidden leaves no
  // trace event.
  const bool shown = g->object().activeSelf();
  g->alpha = 0;
  g->interactable = false;
  g->object().SetActive(false);
  if (shown) Trace::Emit("panel", {{"name", g->object().name}, {"alpha", 0}});
}

// Runs a step later: the tween has zero length, so its delay is the whole wait.
void UIManager::After(float seconds, std::function<void()> step) {
  Tween::MoveX(&object(), 0, 0).SetDelay(seconds).OnComplete(std::move(step));
}

// ---- screens --------------------------------------------------------------------------------
void UIManager::GameStart() {
  FadeIn(uiHud.Get());
  FadeOut(uiMenu.Get());
  if (GameManager* gm = GameManager::gameManager) gm->isStarted = true;
  if (Ads* ads = AdService()) ads->ShowBanner();
}

void UIManager::GameLoaded() {
  FadeIn(uiMenu.Get());
  if (Ads* ads = AdService()) ads->ShowBanner();
}

// The beaten player is offered a continue only if a rewarded video is ready and alreadyContinue is
// not set. Otherwise the results follow directly, with the banner at 0.1 s and the interstitial
// and results panel at 0.5 s.
void UIManager::GameOver() {
  if (Object* pad = gamePad.Get()) pad->SetActive(false);
  FadeOut(uiHud.Get());
  Ads* ads = AdService();
  const bool rewardReady = ads && ads->CheckRewardReady();
  if (!rewardReady || GameManager::alreadyContinue) {
    RestartGame();
    After(0.1f, [] {
      if (Ads* a = AdService()) a->ShowBanner();
    });
  } else {
    After(0.5f, [this] {
      if (Ads* a = AdService()) a->ShowBanner();
      FadeIn(uiAgain.Get());
    });
  }
}

// Ends the run on the results panel; it loads no scene. The texts are filled in after the wait,
// just before the panel fades in.
void UIManager::RestartGame() {
  FadeOut(uiAgain.Get());
  After(0.5f, [this] {
    if (Ads* ads = AdService()) ads->ShowInter();
    // curLevel counts from 0, so 6 is shown as level 7; without a ladder the level is 1.
    const int reached = LevelManagerDuel::levelManager ? LevelManagerDuel::levelManager->curLevel + 1 : 1;
    SetText(blevel, "LEVEL <color=orange><size=35>" + std::to_string(reached) + "</color></size>");
    const int earned = GameManager::gameManager ? GameManager::gameManager->gemsThisRun : 0;
    SetText(runGems, "+" + std::to_string(earned) + " THIS RUN");
    // The larger of the two, so the best shown is never below the level just reached, whatever is
    // stored.
    SetText(bestLevel, "BEST: LEVEL " + std::to_string(std::max(reached, Prefs().GetInt(LevelManagerDuel::kBestLevelKey, 0))));
    FadeIn(uiReward.Get());
  });
}

void UIManager::LoadRewardAds() {
  // Gone at once: the video covers the screen, and the offer must not be tapped again after it.
  Hide(uiAgain.Get());
  if (Ads* ads = AdService()) ads->ShowReward();
}

// Undoes what GameOver hid: the pad and the HUD return. The offer is hidden here too, for callers
// that did not come through LoadRewardAds.
void UIManager::ResumeGame() {
  if (Object* pad = gamePad.Get()) pad->SetActive(true);
  Hide(uiAgain.Get());
  FadeIn(uiHud.Get());
  if (Ads* ads = AdService()) ads->ShowBanner();
}

// Writes the texts only; the panel itself comes from CompleteGame. With 110 gems the prize reads
// "+110".
void UIManager::ShowPrize(int gems, bool ladderDone) {
  SetText(completeTitle, ladderDone ? "LADDER COMPLETE!" : "LEVEL COMPLETE!");
  SetText(completePrize, "+" + std::to_string(gems));
}

void UIManager::CompleteGame() {
  if (Object* pad = gamePad.Get()) pad->SetActive(false);
  FadeOut(uiHud.Get());
  // The HUD's half-second fade is over well before the panel appears.
  After(1, [this] {
    FadeIn(uiComplete.Get());
    // The prize is shown with the panel: its gems ring as they are paid.
    if (AudioManager* audio = AudioManager::audioManager) audio->PlayGems();
  });
}

// The counterpart of CompleteGame: brings back the pad and HUD and fades the won screen away. The
// interstitial is requested before the banner.
void UIManager::NextGame() {
  if (Object* pad = gamePad.Get()) pad->SetActive(true);
  FadeIn(uiHud.Get());
  FadeOut(uiComplete.Get());
  Ads* ads = AdService();
  if (ads) ads->ShowInter();
  if (GameManager* gm = GameManager::gameManager) gm->isStarted = true;
  if (ads) ads->ShowBanner();
}

// ---- leaving --------------------------------------------------------------------------------
void UIManager::GoHome() {
  GameManager::isContinue = false;
  if (GameManager* gm = GameManager::gameManager) gm->isOver = false;
  SceneManager::LoadScene(SceneManager::ActiveSceneIndex());
}

void UIManager::Retry() { SceneManager::LoadScene("Menu"); }

// Loads the scene whose index follows the stored "currentLevel". With levelMax 5, a stored 2 loads
// scene 3, while a stored 5 gives 6, which is past the end, so a random scene from 1 to 5 is
// loaded instead.
void UIManager::Next() {
  GameManager::isContinue = true;
  GameManager* gm = GameManager::gameManager;
  int levelMax = 0;
  if (gm) {
    gm->isOver = false;
    gm->gem = 0;  // the stored "gem" stays
    levelMax = gm->levelMax;
  }
  int n = Prefs().GetInt("currentLevel", 0) + 1;
  if (n > levelMax) n = Random::Range(0, levelMax) + 1;
  SceneManager::LoadScene(n);
}

// ---- labels of other scenes -----------------------------------------------------------------
void UIManager::OnFrame() {
  GameManager* gm = GameManager::gameManager;
  if (!gm) return;
  // Scenes with other names get no label updates here, so the texts RestartGame writes to blevel
  // stay as they are.
  const std::string& scene = SceneManager::ActiveSceneName();
  if (scene == "SampleScene") {
    score = gm->score;
    const std::string shownScore = std::to_string(score);
    for (const Ref<Text>* label : {&tscore, &ascore, &bscore, &cscore}) SetText(*label, shownScore);
    // A manager level of 3 shows as 4, with 5 as the next level.
    level = gm->level + 1;
    SetText(tlevel, std::to_string(level));
    const LevelManagerDuel* ladder = LevelManagerDuel::levelManager;
    const bool last = ladder && gm->level == ladder->levelSum;
    SetText(nlevel, last ? std::string("??") : std::to_string(level + 1));
    const std::string shownLevel = "LEVEL " + (tlevel ? tlevel->text : std::to_string(level));
    for (const Ref<Text>* label : {&alevel, &blevel, &clevel}) SetText(*label, shownLevel);
    if (gm->isOver) {
      const std::string gems = std::to_string(gm->gem) + "x";
      SetText(reward, gems);
      SetText(gem, gems);
    }
  } else if (scene == "Endless") {
    // Follows the distance label until the player is beaten, then keeps the last value as the
    // result.
    if (!gm->isOver && endlessDist) SetText(bscore, endlessDist->text);
  }
}

}  // namespace rf
