// The screens: the level-complete panel and its card draw, the end of a run, and the fades.
#include "MatchWorld.h"

#include <set>

#include "runtime/core/Trace.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/Text.h"

namespace rf::test {
namespace {

// Slots count from 0, so the three cards are Slot0 to Slot2.
Object* Slot(int i) { return MatchWorld::At("Canvas/Complete/Cards/Slot" + std::to_string(i)); }
bool Choosable(int i) { return Slot(i)->GetComponent<Button>()->IsInteractable(); }

// Counts what the capture has collected up to the call, so a test that expects exact totals
// creates its TraceCapture just before the action it measures.
size_t Sounds(const TraceCapture& trace, const char* category) {
  size_t n = 0;
  for (const auto& e : trace.OfType("sound"))
    if (e["category"] == category) ++n;
  return n;
}

// Frame counts here stand for time at 60 frames a second. The checks sit 0.05 s either side of
// each slot's stop, which pins the moment without depending on the exact frame.
TEST(Screens, AWinOpensTheDrawAfterOneSecondAndTheChosenCardApplies) {
  MatchWorld w;
  w.Load();
  w.Frame();
  Object* complete = MatchWorld::At("Canvas/Complete");
  Object* pad = MatchWorld::At("Canvas/HUD/GamePad");
  TraceCapture trace;
  w.Gm().CompleteLevel();
  EXPECT_FALSE(pad->activeSelf()) << "the controls go at once";
  int frames = 0;
  // The cap of 120 frames ends the loop if the panel stays shut; the count check below then fails
  // instead of the test hanging.
  while (!complete->activeSelf() && frames < 120) {
    w.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 60) << "the panel opens 1 s after the win";
  EXPECT_FALSE(MatchWorld::At("Canvas/HUD")->activeSelf()) << "the HUD has faded out";

  // The slots settle one after another, 1, 2 and 3 s after the panel opened.
  w.Frames(57);
  // 57 frames are 0.95 s after the panel opened, just short of the first slot's stop at 1 s.
  EXPECT_FALSE(Choosable(0));
  EXPECT_EQ(Slot(0)->GetComponent<PictureWidget>()->color, Color(0.5f, 0.5f, 0.5f, 1)) << "gray while spinning";
  // 57 + 6 = 63 frames, or 1.05 s: only the first slot has stopped.
  w.Frames(6);
  EXPECT_TRUE(Choosable(0));
  EXPECT_EQ(Slot(0)->GetComponent<PictureWidget>()->color, Color(1, 1, 1, 1));
  EXPECT_FALSE(Choosable(2));
  w.Frames(114);  // 2.95 s
  EXPECT_FALSE(Choosable(2));
  EXPECT_TRUE(Choosable(1));
  // 63 + 114 + 6 = 183 frames, or 3.05 s, just past the last stop.
  w.Frames(6);
  EXPECT_TRUE(Choosable(2));

  DataCards& cards = *DataCards::data;
  std::set<int> shown;
  for (int i = 0; i < 3; ++i) {
    const int position = cards.GetChoosenID(i);
    // Asserted rather than expected, because the position indexes dataCards below and a negative
    // one must end the test first.
    ASSERT_GE(position, 0);
    shown.insert(position);
    EXPECT_EQ(Slot(i)->GetComponentInChildren<Text>()->text, cards.dataCards[position].text);
    EXPECT_EQ(Slot(i)->GetComponent<PictureWidget>()->sprite, cards.dataCards[position].sprite);
  }
  EXPECT_EQ(shown.size(), 3u) << "three different cards";
  // Exact totals for the whole draw; the capture has run since before the win, so a stray sound in
  // the second before the panel opened would also show up here.
  EXPECT_EQ(Sounds(trace, "random"), 30u);
  EXPECT_EQ(Sounds(trace, "click"), 3u);
  const auto draws = trace.OfType("cardDraw");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]["cards"], nlohmann::json({cards.GetChoosenID(0), cards.GetChoosenID(1), cards.GetChoosenID(2)}));

  // Choosing slot 1 through its button raises that card's statistic and brings the next level.
  const int position = cards.GetChoosenID(1);
  ActorControl& pc = w.PlayerControl();
  // The order matches the catalogue: entry i is the statistic raised by the card at position i.
  // Reordering the cards means reordering both arrays.
  const float before[] = {pc.maxHP, pc.attackDamage, pc.maxSTM, pc.mvSpeed, pc.counterRate, pc.evasionRate, pc.blockRate};
  Slot(1)->GetComponent<Button>()->Click();
  const float after[] = {pc.maxHP, pc.attackDamage, pc.maxSTM, pc.mvSpeed, pc.counterRate, pc.evasionRate, pc.blockRate};
  // Positions 0 to 3 gain 1 and the three rates at 4 to 6 gain 0.1. With position 5, evasionRate
  // must rise by 0.1 and the other six must not move.
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(after[i] - before[i], i == position ? (i >= 4 ? 0.1f : 1) : 0, 1e-6f) << i;
  // No frame has run since the click, so the controls and the HUD object must come back within the
  // click itself.
  EXPECT_TRUE(pad->activeSelf());
  EXPECT_TRUE(MatchWorld::At("Canvas/HUD")->activeSelf());
  EXPECT_EQ(MatchWorld::InterstitialRequests(), 1) << "an interstitial is asked for after the choice";
  w.RunFor(1.05);
  EXPECT_EQ(w.Ladder().textLevel->text, "LEVEL 2");
  EXPECT_FALSE(complete->activeSelf()) << "the panel has faded out";
}

TEST(Screens, EveryDrawEndsOnThreeDifferentCards) {
  MatchWorld w(7);
  w.Load();
  w.Frame();
  Object* complete = MatchWorld::At("Canvas/Complete");
  std::set<int> seen;
  // If cards came up evenly, one draw would miss a given card with chance 4/7, and all 40 would
  // miss it about twice in ten billion tries, so a card not seen points to the draw.
  for (int draw = 0; draw < 40; ++draw) {
    // Activating the panel is enough to start a draw; no level has to be won.
    complete->SetActive(true);
    w.RunFor(3.05);
    std::set<int> shown;
    for (int i = 0; i < 3; ++i) shown.insert(DataCards::data->GetChoosenID(i));
    EXPECT_EQ(shown.size(), 3u) << "draw " << draw;
    // Needed beside the size check, since -1 and two real cards would also make three different
    // values.
    EXPECT_EQ(shown.count(-1), 0u);
    seen.insert(shown.begin(), shown.end());
    // Hidden again so that the next pass is a fresh activation.
    complete->SetActive(false);
  }
  EXPECT_EQ(seen.size(), 7u) << "every card of the catalogue comes up";
}

TEST(Screens, ADefeatShowsTheLevelReachedWithAnInterstitialHalfASecondLater) {
  MatchWorld w;
  w.Load();
  w.Frame();
  // The level index counts from 0, so 6 is shown to the player as level 7.
  w.Ladder().curLevel = 6;
  TraceCapture trace;
  w.Gm().Restart();
  EXPECT_TRUE(w.Gm().isOver);
  EXPECT_FALSE(MatchWorld::At("Canvas/HUD/GamePad")->activeSelf());
  w.Frames(29);  // 0.483 s
  EXPECT_EQ(MatchWorld::InterstitialRequests(), 0);
  EXPECT_FALSE(MatchWorld::At("Canvas/Reward")->activeSelf());
  w.Frames(1);  // 0.5 s
  EXPECT_EQ(MatchWorld::InterstitialRequests(), 1);
  EXPECT_TRUE(MatchWorld::At("Canvas/Reward")->activeSelf());
  EXPECT_EQ(MatchWorld::At("Canvas/Reward/Level")->GetComponent<Text>()->text,
            "LEVEL <color=orange><size=35>7</color></size>");
  EXPECT_FALSE(MatchWorld::At("Canvas/Again")->activeSelf()) << "no rewarded video: no continue offer";
  // 0.6 s outlasts the half-second fade, so the panel must be fully opaque.
  w.RunFor(0.6);
  EXPECT_FLOAT_EQ(MatchWorld::At("Canvas/Reward")->GetComponent<CanvasGroup>()->alpha, 1);
}

TEST(Screens, FadesRunHalfASecondAndANewFadeReplacesTheRunningOne) {
  MatchWorld w;
  w.Load();
  w.Frame();
  // Lets the fades set off by the start finish, so the HUD begins from a settled alpha of 1.
  w.RunFor(0.6);
  CanvasGroup* hud = MatchWorld::At("Canvas/HUD")->GetComponent<CanvasGroup>();
  EXPECT_FLOAT_EQ(hud->alpha, 1);
  EXPECT_FALSE(MatchWorld::At("Canvas/Menu")->activeSelf()) << "the start faded the menu out";

  // Out and straight back in: the earlier fade-out must not hide the HUD when it would end.
  TraceCapture trace;
  w.Ui().CompleteGame();
  // Three frames are 0.05 s, a tenth of the fade. The loose bounds only ask that it has begun and
  // is far from done.
  w.Frames(3);
  EXPECT_GT(hud->alpha, 0.5f);
  EXPECT_LT(hud->alpha, 1);
  w.Ui().NextGame();
  // Runs past the moment the first fade-out would have ended; if it were still alive, the HUD
  // would be hidden by now.
  w.RunFor(0.6);
  EXPECT_TRUE(hud->object().activeSelf());
  EXPECT_FLOAT_EQ(hud->alpha, 1);
  const auto panels = trace.OfType("panel");
  ASSERT_GE(panels.size(), 2u);
  EXPECT_EQ(panels[0]["name"], "HUD");
  EXPECT_EQ(panels[0]["alpha"], 0);

  // Fading out a panel that is already hidden leaves it hidden.
  Object* again = MatchWorld::At("Canvas/Again");
  w.Ui().RestartGame();
  // 40 frames are 0.67 s, longer than a fade, and checking each one catches even a single-frame
  // flash.
  for (int i = 0; i < 40; ++i) {
    w.Frame();
    EXPECT_FALSE(again->activeSelf());
  }
}

// The continue offer declines itself when its countdown runs out: real seconds, not stretched by
// slow motion and held by a pause; a continue granted hides it at once, its controls dead.
TEST(Screens, TheContinueOfferCountsDownInRealTimeAndGoesAtOnceOnAContinue) {
  for (bool granted : {false, true}) {
    SCOPED_TRACE(granted ? "continued" : "left to run out");
    MatchWorld w;
    w.Load();
    w.Frame();
    auto* again = MatchWorld::At("Canvas/Again")->GetComponent<CanvasGroup>();
    again->object().SetActive(true);  // as shown after a defeat, fully faded in
    again->alpha = 1;
    Time::SetTimeScale(0.25f);
    // One real second but only 0.25 game seconds: a label of 4 shows the countdown ignores the
    // time scale.
    w.Frames(60);
    EXPECT_EQ(MatchWorld::At("Canvas/Again/Countdown")->GetComponent<Text>()->text, "4");
    {
      Time::PauseHold pause;
      pause.Take();
      // Ten real seconds, twice the whole countdown, so an offer that ignored the pause would have
      // expired.
      w.Frames(600);
    }
    EXPECT_EQ(MatchWorld::At("Canvas/Again/Countdown")->GetComponent<Text>()->text, "4") << "held by the pause";
    if (granted) {
      w.Ui().ResumeGame();
      EXPECT_FALSE(again->object().activeSelf()) << "gone at once, no fade with live controls";
      // Five seconds, the full length of the countdown, so one that survived the continue would
      // have declined and brought up the Reward panel.
      w.Frames(300);
      EXPECT_FALSE(MatchWorld::At("Canvas/Reward")->activeSelf());
    } else {
      // 60 + 239 = 299 counted frames, one short of the 300 that make five seconds; the paused
      // frames do not count.
      w.Frames(239);
      EXPECT_FALSE(MatchWorld::At("Canvas/Reward")->activeSelf());
      EXPECT_TRUE(again->interactable);
      w.Frames(1);
      EXPECT_FALSE(again->interactable) << "declined: fading out, no more taps";
      // At normal speed the next 31 frames give 0.517 game seconds, just over half a second.
      Time::SetTimeScale(1);
      w.Frames(31);
      EXPECT_TRUE(MatchWorld::At("Canvas/Reward")->activeSelf()) << "the end-of-run screen came";
    }
    // The time scale is global and would otherwise carry over into the next pass or test.
    Time::SetTimeScale(1);
  }
}

}  // namespace
}  // namespace rf::test
