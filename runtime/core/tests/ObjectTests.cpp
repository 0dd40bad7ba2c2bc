// Objects: copies and their inner references, hierarchy queries, transforms, operations by name.
#include <gtest/gtest.h>

#include "Probe.h"
#include "runtime/core/Random.h"

namespace rf::test {
namespace {

TEST(Objects, TemplateCopyPointsItsInnerReferencesIntoTheCopy) {
  World w;
  ASSERT_TRUE(w.engine.LoadSceneNow("Order"));
  auto tpl = Resources::Load<Template>("Fighters/Brenno");
  ASSERT_TRUE(tpl);
  Object* a = Object::Instantiate(*tpl, Vec3(2, 0, 0), EulerDegrees({0, 90, 0}));
  // Copies the first copy rather than the template, so the loop below checks both sources: a
  // prototype and a live object.
  Object* b = Object::Instantiate(*a, Vec3(-2, 0, 0), Identity());
  for (Object* copy : {a, b}) {
    Probe* root = copy->GetComponent<Probe>();
    Object* hand = copy->FindChild("Marionette/Hand");
    ASSERT_NE(hand, nullptr);
    // The references run from root to hand and back. Each must lead to the hand or root of its own
    // copy; one still leading to the source would fail for a or b.
    EXPECT_EQ(root->target.Get(), hand);
    EXPECT_EQ(root->buddy.Get(), hand->GetComponent<Probe>());
    EXPECT_EQ(hand->GetComponent<Probe>()->buddy.Get(), root);
    EXPECT_EQ(root->label, "root");
    EXPECT_EQ(copy->tag, "Player");
  }
  EXPECT_NEAR(a->transform().Position().x, 2, 1e-6);
  EXPECT_NEAR(b->transform().Position().x, -2, 1e-6);
  // The prototype itself was never brought to life.
  EXPECT_EQ(tpl->Prototype().scene(), nullptr);
}

TEST(Objects, ReferencesOutsideACopyKeepTheirTarget) {
  World w;
  ASSERT_TRUE(w.engine.LoadSceneNow("Order"));
  Object* b1 = Object::Find("B")->GetChild(0);
  // The child's buddy sits on A, outside the copied tree, so there is no counterpart in the copy
  // to point it to.
  Object* copy = Object::Instantiate(*b1, nullptr);
  EXPECT_EQ(copy->GetComponent<Probe>()->buddy.Get(), Object::Find("A")->GetComponent<Probe>());
}

TEST(Objects, HierarchyQueries) {
  World w;
  ASSERT_TRUE(w.engine.LoadSceneNow("Order"));
  Object* a = Object::Find("A");
  Object* a1 = a->GetChild(0);
  EXPECT_EQ(a1->name, "A1");
  EXPECT_EQ(a1->Root(), a);
  // An index past the last child gives null, and so does a path whose last part doesn't exist.
  EXPECT_EQ(a->GetChild(5), nullptr);
  EXPECT_EQ(a->FindChild("A1"), a1);
  EXPECT_EQ(a->FindChild("A1/Nope"), nullptr);
  // The search begins at the object itself: A1 has its own probe, so that one is found before its
  // parent's. The search through children likewise counts A, giving two probes.
  EXPECT_EQ(a1->GetComponentInParent<Probe>()->label, "a1");
  EXPECT_EQ(a->GetComponentsInChildren<Probe>().size(), 2u);
  EXPECT_EQ(Object::FindWithTag("Enemy"), Object::Find("B"));
  EXPECT_EQ(Object::Find("B")->layer, 8);
  EXPECT_EQ(a->GetComponent<Probe>()->target.Get(), Object::Find("B")->GetChild(0));

  // The quarter turn about y carries the child's local (0, 0, 1) to (1, 0, 0); added to the
  // parent's (1, 0, 0), this puts the child at x = 2, z = 0.
  a->transform().localPosition = {1, 0, 0};
  a->transform().localRotation = EulerDegrees({0, 90, 0});
  a1->transform().localPosition = {0, 0, 1};
  const Vec3 p = a1->transform().Position();
  EXPECT_NEAR(p.x, 2, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  // Detaching keeps the world position, so the local position has to change from (0, 0, 1) to
  // about (2, 0, 0).
  a1->SetParent(nullptr);
  EXPECT_NEAR(a1->transform().Position().x, 2, 1e-5);
  EXPECT_EQ(a->ChildCount(), 0u);
}

TEST(Objects, OperationsAreCallableByName) {
  World w;
  ASSERT_TRUE(w.engine.LoadSceneNow("Order"));
  Moments().clear();
  Probe* p = Object::Find("A")->GetComponent<Probe>();
  const TypeInfo& t = p->Type();
  ASSERT_NE(t.FindMethod("PokeWith"), nullptr);
  // Both operations are called with a number, whatever they declare: Poke takes none and its 0
  // leaves no trace, while PokeWith receives the 3 and records "Poke3".
  t.FindMethod("Poke")->call(*p, 0);
  t.FindMethod("PokeWith")->call(*p, 3);
  EXPECT_EQ(Moments(), (std::vector<std::string>{"a:Poke", "a:Poke3"}));
  EXPECT_TRUE(t.hasFrame);
}

TEST(Random, IsRepeatableForASeedAndStaysInRange) {
  Random::Seed(42);
  std::vector<uint32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(Random::Next());
  // Seeding again with the same number must restart the same sequence from its first value.
  Random::Seed(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Next(), first[i]);
  for (int i = 0; i < 2000; ++i) {
    const float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    // The upper bound is excluded, so this yields 3, 4, 5 or 6.
    const int r = Random::Range(3, 7);
    ASSERT_GE(r, 3);
    ASSERT_LT(r, 7);
    ASSERT_LT(glm::length(Random::InsideUnitCircle()), 1.0f);
  }
  // An empty range returns its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
}

}  // namespace
}  // namespace rf::test
