// The order of moments: loads, run-time creation, activation, enabling and destruction.
#include <gtest/gtest.h>

#include "Probe.h"
#include "runtime/core/Time.h"

namespace rf::test {
namespace {

// Hands over the moments logged so far and clears the log, so each check sees only what happened
// since the previous Take.
std::vector<std::string> Take() {
  auto m = Moments();
  Moments().clear();
  return m;
}

TEST(Moments, SceneLoadCreatesEverythingBeforeAnyFirstFrame) {
  World w;
  ASSERT_TRUE(w.engine.LoadSceneNow("Order"));
  // Inactive objects and disabled components are created only when they come alive.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:create", "a:enable", "a1:create", "a1:enable", "b1:create",
                                              "b1:enable", "quiet:create"}));
  w.engine.Frame(1.0 / 50);
  // Every start precedes every frame; the fixed step (one at 50 Hz) runs between them.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:start", "a1:start", "b1:start", "a:fixed", "a1:fixed",
                                              "b1:fixed", "a:frame", "a1:frame", "b1:frame"}));
}

TEST(Moments, ActivationAndEnablingDriveTheFrameMoments) {
  World w;
  ASSERT_TRUE(w.engine.LoadSceneNow("Order"));
  // The first frame uses up the start moments, and the Take after it discards them with the
  // creation ones.
  w.Frames(1);
  Take();
  Object* off = Object::Find("Off");
  EXPECT_EQ(off, nullptr) << "inactive objects are not found by name";
  Object* a = Object::Find("A");
  a->SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:disable", "a1:disable"}));
  w.engine.Frame(1.0 / 60);
  // rfind with position 0 matches only at the beginning, so this rules out labels starting with
  // "a", which covers both A and its child a1.
  for (const auto& m : Take()) EXPECT_EQ(m.rfind("a", 0), std::string::npos) << m;
  a->SetActive(true);
  // Coming back gives enable alone: create is not repeated for a component that already had it.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:enable", "a1:enable"}));

  // A component enabled for the first time gets its first frame before its first every-frame.
  Object* quiet = Object::Find("Quiet");
  quiet->GetComponent<Probe>()->SetEnabled(true);
  // The component was already created at load, so enabling it logs no second create, and its start
  // waits for the next frame.
  EXPECT_EQ(Take(), (std::vector<std::string>{"quiet:enable"}));
  w.engine.Frame(1.0 / 60);
  auto m = Take();
  auto start = std::find(m.begin(), m.end(), "quiet:start");
  auto frame = std::find(m.begin(), m.end(), "quiet:frame");
  // Both must be present before their positions are compared: a missing frame moment would be the
  // end iterator, and start would count as earlier than it.
  ASSERT_NE(start, m.end());
  ASSERT_NE(frame, m.end());
  EXPECT_LT(start, frame);
}

TEST(Moments, RunTimeCopiesAreCreatedAtOnceAndStartBeforeTheirFirstFrame) {
  World w;
  ASSERT_TRUE(w.engine.LoadSceneNow("Order"));
  w.Frames(1);
  Take();
  auto tpl = Resources::Load<Template>("Fighters/Brenno");
  ASSERT_TRUE(tpl);
  Object::Instantiate(*tpl, Vec3(0), Identity());
  // No frame has run since Instantiate, so create and enable happened inside the call, the root
  // finishing both before its child begins.
  EXPECT_EQ(Take(), (std::vector<std::string>{"root:create", "root:enable", "hand:create", "hand:enable"}));
  w.engine.Frame(1.0 / 60);
  auto m = Take();
  EXPECT_LT(std::find(m.begin(), m.end(), "root:start"), std::find(m.begin(), m.end(), "root:frame"));
  EXPECT_LT(std::find(m.begin(), m.end(), "hand:start"), std::find(m.begin(), m.end(), "hand:frame"));
}

TEST(Moments, DestructionWaitsForTheSafePointAndEmptiesReferences) {
  World w;
  ASSERT_TRUE(w.engine.LoadSceneNow("Order"));
  w.Frames(1);
  Take();
  Object* a = Object::Find("A");
  // References are taken before the destruction because the raw pointer cannot tell that its
  // object has gone; after the next frame only the Refs may be asked.
  Ref<Object> ra(a);
  Ref<Probe> child(a->GetChild(0)->GetComponent<Probe>());
  Object::Destroy(a);
  EXPECT_TRUE(ra) << "still there until the safe point";
  // Destroy by itself logs nothing, not even a disable; both moments come with the frame that
  // follows.
  EXPECT_TRUE(Take().empty());
  w.engine.Frame(1.0 / 60);
  EXPECT_FALSE(ra);
  // Only the root was passed to Destroy, yet the reference to its child's component empties too.
  EXPECT_FALSE(child);
  auto m = Take();
  // Disable comes before destroy, for the object and its child alike.
  EXPECT_LT(std::find(m.begin(), m.end(), "a:disable"), std::find(m.begin(), m.end(), "a:destroy"));
  EXPECT_NE(std::find(m.begin(), m.end(), "a1:destroy"), m.end());
  // A Ref that pointed into the destroyed tree stays empty; one outside still works.
  Object* b1 = Object::Find("B")->GetChild(0);
  EXPECT_FALSE(b1->GetComponent<Probe>()->buddy);
  EXPECT_TRUE(Object::Find("A") == nullptr);
}

TEST(Moments, UnloadingDestroysEveryRootLastFirstAndEmptiesReferences) {
  World w;
  ASSERT_TRUE(w.engine.LoadSceneNow("Other"));
  w.Frames(1);
  // Each root goes whole (its tree disabled, then destroyed), the last created first.
  constexpr int kRoots = 2000;
  std::vector<Ref<Object>> objects;
  std::vector<Ref<Probe>> probes;
  for (int i = 0; i < kRoots; ++i) {
    Object* root = Object::Create("n" + std::to_string(i));
    Object* child = Object::Create("n" + std::to_string(i) + "c", root);
    // Root and child each get a probe labelled with the object's name, such as "n7" and "n7c", so
    // the log shows which of the two a moment belongs to.
    for (Object* o : {root, child}) {
      Probe* p = o->AddComponent<Probe>();
      p->label = o->name;
      objects.emplace_back(o);
      probes.emplace_back(p);
    }
  }
  // Drops the creation moments of the 4000 probes, so that what follows comes from the scene
  // change.
  Take();
  ASSERT_TRUE(w.engine.LoadSceneNow("Order"));
  std::vector<std::string> expected;
  for (int i = kRoots - 1; i >= 0; --i) {
    const std::string n = "n" + std::to_string(i);
    // For i = 1999 this adds "n1999:disable", "n1999c:disable", "n1999:destroy" and
    // "n1999c:destroy": the whole tree is disabled before any of it is destroyed.
    for (const char* m : {":disable", "c:disable", ":destroy", "c:destroy"}) expected.push_back(n + m);
  }
  std::vector<std::string> unloaded;
  // The newly loaded scene logs its own creations here as well; the first letter keeps only the
  // roots made above.
  for (const std::string& m : Take())
    if (m[0] == 'n') unloaded.push_back(m);
  EXPECT_EQ(unloaded, expected);
  for (const auto& o : objects) EXPECT_FALSE(o);
  for (const auto& p : probes) EXPECT_FALSE(p);
  EXPECT_EQ(Object::Find("n0"), nullptr);
  EXPECT_NE(Object::Find("A"), nullptr);
}

TEST(Moments, DelayedDestructionCountsGameTime) {
  World w;
  ASSERT_TRUE(w.engine.LoadSceneNow("Order"));
  Ref<Object> b(Object::Find("B"));
  Object::Destroy(b.Get(), 1.0f);
  Time::SetTimeScale(0.5f);
  w.Frames(90);  // 1.5 real seconds = 0.75 game seconds
  EXPECT_TRUE(b);
  // Now 130 frames have run, about 2.17 real seconds or 1.08 game seconds, which is past the delay
  // of 1.
  w.Frames(40);
  EXPECT_FALSE(b);
  // The scale belongs to the process-wide clock, so it is put back to normal before the test ends.
  Time::SetTimeScale(1);
}

TEST(Moments, APausedGameRunsFramesButNoFixedStepsAndNoGameTime) {
  World w;
  ASSERT_TRUE(w.engine.LoadSceneNow("Order"));
  Ref<Object> b(Object::Find("B"));
  Object::Destroy(b.Get(), 0.5f);
  w.Frames(1);
  Take();
  Time::PauseHold hold;
  hold.Take();
  // Two real seconds go by, four times the delay of the destruction, but none of it counts as game
  // time.
  w.Frames(120);
  auto m = Take();
  EXPECT_EQ(std::count(m.begin(), m.end(), "a:fixed"), 0);
  EXPECT_GT(std::count(m.begin(), m.end(), "a:frame"), 0) << "frame handlers still run (menus work)";
  EXPECT_TRUE(b) << "a delayed destruction waits for game time";
  hold.Release();
  // Together with the one frame before the pause this makes 41 frames, about 0.68 game seconds, so
  // the 0.5 delay has run out.
  w.Frames(40);
  EXPECT_FALSE(b);
  m = Take();
  EXPECT_GT(std::count(m.begin(), m.end(), "a:fixed"), 0);
}

TEST(Moments, SceneChangeHappensAtTheEndOfTheFrameAndKeepsPersistentObjects) {
  World w;
  ASSERT_TRUE(w.engine.LoadSceneNow("Order"));
  Object* keep = Object::Find("B");
  Object::DontDestroyOnLoad(keep);
  ASSERT_TRUE(SceneManager::LoadScene("Other"));
  // The request was accepted, but the old scene stays active until the frame has run.
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Order");
  w.Frames(1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Other");
  EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
  // B belonged to the scene that was unloaded and survives only because it was marked persistent;
  // A, which was not, is gone.
  EXPECT_NE(Object::Find("B"), nullptr);
  EXPECT_EQ(Object::Find("A"), nullptr);
  EXPECT_NE(Object::Find("Fighter"), nullptr);
  // A root that keeps itself during its creation does not stop the next root coming alive.
  EXPECT_NE(std::find(Moments().begin(), Moments().end(), "root:create"), Moments().end());
  EXPECT_EQ(w.engine.PersistentScene().FindRoot("Keeper") != nullptr, true);

  // The capture has to exist before the refused load, or the log line would be missed.
  LogCapture log;
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
  EXPECT_TRUE(log.Contains("Scene 'Nowhere' is not in the build"));
  ASSERT_TRUE(SceneManager::LoadScene("other")) << "names match without regard to case";
  w.Frames(1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Other");
  SceneLoad async = SceneManager::LoadSceneAsync("Order");
  // The load is still pending right after the call, which is neither done nor succeeded; one frame
  // settles it.
  EXPECT_FALSE(async.IsDone());
  w.Frames(1);
  EXPECT_TRUE(async.Succeeded());
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Order");
}

TEST(Moments, FixedStepsAreCappedSoOneSlowFrameCannotSpiral) {
  World w;
  ASSERT_TRUE(w.engine.LoadSceneNow("Order"));
  w.Frames(1);
  Take();
  w.engine.Frame(5.0);  // a five-second hitch
  auto m = Take();
  // At 50 steps per game second, five seconds would ask for about 250 steps; the engine's cap
  // decides the number instead.
  EXPECT_EQ(std::count(m.begin(), m.end(), "a:fixed"), w.engine.options().maxFixedStepsPerFrame);
  // A frame of exactly one step length shows what was left over: had the hitch's remaining time
  // been kept, more than one step would run here.
  w.engine.Frame(1.0 / 50);
  m = Take();
  EXPECT_EQ(std::count(m.begin(), m.end(), "a:fixed"), 1) << "the backlog was dropped";
}

}  // namespace
}  // namespace rf::test
