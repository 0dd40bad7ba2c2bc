// The tutorial's lesson headless: the stick step, strikes that land in reach or by touching the
// dummy just after the press, a miss from afar, and the fight control at the end.
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/Text.h"
#include "services/TutorialGuide.h"
#include "services/TutorialTarget.h"
#include "services/tests/FrontEndWorld.h"

namespace rf::test {
namespace {

struct LessonWorld : FrontEndWorld {
  LessonWorld() {
    Load("1_Tutorial");
    Frames(1);
  }
  TutorialGuide& Guide() { return *At("Lesson")->GetComponent<TutorialGuide>(); }
  TutorialTarget& Dummy() { return *At("Dummy")->GetComponent<TutorialTarget>(); }
  std::string TextOf(const char* path) { return At(path)->GetComponent<Text>()->text; }
  void Press(const char* button) {
    Input().Virtual().PressButton(button, InputFeed::Script);
    Frames(1);
    Input().Virtual().ReleaseButton(button, InputFeed::Script);
    Frames(1);
  }
  void StandAt(float x) { At("Fighter/Animated")->transform().SetPosition({x, 1, 0}); }
};

TEST(Tutorial, TeachesTheStickThenTheFourStrikesOnTheDummy) {
  LessonWorld w;
  EXPECT_EQ(w.Guide().Step(), 0);
  EXPECT_EQ(w.TextOf("Canvas/Step"), "STEP 1 / 5");
  EXPECT_EQ(w.TextOf("Canvas/Instruction"), "Push the stick to walk up to the dummy");
  EXPECT_FALSE(w.At("Canvas/Fight")->activeSelf());

  // Walking: the stick must be pushed for a while, not just brushed.
  Input().Virtual().SetAxis("Horizontal", 1, InputFeed::Script);
  w.Frames(20);
  EXPECT_EQ(w.Guide().Step(), 0);
  w.Frames(20);
  EXPECT_EQ(w.Guide().Step(), 1);
  Input().Virtual().SetAxis("Horizontal", 0, InputFeed::Script);
  EXPECT_NE(w.At("Canvas/Pip0")->GetComponent<PictureWidget>()->color, Color(1, 1, 1, 1)) << "its pip lights";

  // A left punch from afar misses and says so; the wrong button does nothing.
  w.Press("LPunch");
  w.Frames(60);
  EXPECT_EQ(w.Guide().Step(), 1);
  EXPECT_EQ(w.TextOf("Canvas/Hint"), "Too far! Walk closer to the dummy");
  w.StandAt(0);
  w.Press("RPunch");
  EXPECT_EQ(w.Guide().Step(), 1);
  w.Press("LPunch");
  EXPECT_EQ(w.Guide().Step(), 2) << "in reach, the punch lands";
  EXPECT_EQ(w.TextOf("Canvas/Hint"), "");

  // From afar, a touch of the dummy right after the press counts too (a long lunge).
  w.StandAt(-3);
  w.Press("RPunch");
  w.Dummy().Touch();
  w.Frames(1);
  EXPECT_EQ(w.Guide().Step(), 3);
  // ...but not one long after.
  w.Press("LKick");
  w.Frames(60);
  w.Dummy().Touch();
  w.Frames(1);
  EXPECT_EQ(w.Guide().Step(), 3);

  w.StandAt(0.2f);
  w.Press("LKick");
  w.Press("RKick");
  EXPECT_TRUE(w.Guide().Done());
  EXPECT_EQ(w.TextOf("Canvas/Step"), "COMPLETE");
  EXPECT_TRUE(w.At("Canvas/Fight")->activeSelf()) << "the fight control appears";
}

TEST(Tutorial, TheDummySwaysAndFlashesWhenTouchedAndSettles) {
  LessonWorld w;
  Object* look = w.At("Dummy/Look");
  const Color rest = look->GetComponent<MeshRenderer>()->color;
  w.Dummy().Touch();
  w.Frames(2);
  EXPECT_GT(glm::length(glm::eulerAngles(look->transform().localRotation)), 0.01f);
  EXPECT_NE(look->GetComponent<MeshRenderer>()->color, rest);
  w.Frames(60);
  EXPECT_LT(glm::length(glm::eulerAngles(look->transform().localRotation)), 1e-4f);
  EXPECT_EQ(look->GetComponent<MeshRenderer>()->color, rest);
  EXPECT_EQ(w.At("Dummy")->transform().localRotation, Quat(1, 0, 0, 0)) << "the collider stays put";
}

}  // namespace
}  // namespace rf::test
