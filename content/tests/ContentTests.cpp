// The game's own content, loaded through the real loaders: every animation, sound, picture and
// record must load without a logged fault, and the pieces must fit together (moves name
// animation states, limbs exist on the rig, the ladder climbs, the catalogue keeps its order).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "data/BodyTransform.h"
#include "data/BoneJoint.h"
#include "data/DataTypes.h"
#include "data/EnemyData.h"
#include "data/MuscleSetting.h"
#include "data/SkillData.h"
#include "duel/CustomAnimation.h"
#include "match/DataCards.h"
#include "match/MatchTypes.h"
#include "runtime/anim/AnimTypes.h"
#include "runtime/anim/Animator.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioFrameSystem.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/Content.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Object.h"
#include "runtime/render/Image.h"
#include "runtime/render/Picture.h"
#include "services/AudioManager.h"
#include "services/ServiceTypes.h"

namespace fs = std::filesystem;

namespace rf {
namespace {

// Tests walk this folder with std::filesystem and also hand it to the engine as its content root,
// so a file's path relative to it, without the extension, is the asset path to load.
const fs::path kContent = RAGFIGHT_CONTENT_DIR;

// The fighter rig: bone names in the puppet's muscle order, and their paths below "Animated".
const std::vector<std::pair<std::string, std::string>> kBones = {
    {"Torso", "Torso"},
    {"Chest", "Torso/Chest"},
    {"Head", "Torso/Chest/Head"},
    {"Arm.L", "Torso/Chest/Arm.L"},
    {"Forearm.L", "Torso/Chest/Arm.L/Forearm.L"},
    {"Hand.L", "Torso/Chest/Arm.L/Forearm.L/Hand.L"},
    {"Arm.R", "Torso/Chest/Arm.R"},
    {"Forearm.R", "Torso/Chest/Arm.R/Forearm.R"},
    {"Hand.R", "Torso/Chest/Arm.R/Forearm.R/Hand.R"},
    {"Thigh.L", "Torso/Thigh.L"},
    {"Calve.L", "Torso/Thigh.L/Calve.L"},
    {"Foot.L", "Torso/Thigh.L/Calve.L/Foot.L"},
    {"Thigh.R", "Torso/Thigh.R"},
    {"Calve.R", "Torso/Thigh.R/Calve.R"},
    {"Foot.R", "Torso/Thigh.R/Calve.R/Foot.R"},
};
// Full paths as the move records spell them. The part after the last slash is also a bone name in
// kBones, which lets the moves test turn a record's path into a limb that Rig can look up.
const std::set<std::string> kLimbPaths = {
    "Marionette/Torso/Chest/Arm.L/Forearm.L/Hand.L",
    "Marionette/Torso/Chest/Arm.R/Forearm.R/Hand.R",
    "Marionette/Torso/Thigh.L/Calve.L/Foot.L",
    "Marionette/Torso/Thigh.R/Calve.R/Foot.R",
};
// The player's strikes: state, the trigger that starts it, and the limb the controller arms.
struct Strike {
  const char* state;
  const char* trigger;
  const char* limb;
};
// Punches use the hand of their own side but kicks the opposite foot: KickLeft is measured on
// Foot.R. Pairing a kick with the foot of its name would measure the wrong leg in the reach check.
const Strike kStrikes[] = {{"PunchLeft", "punchLeft", "Hand.L"},
                           {"PunchRight", "punchRight", "Hand.R"},
                           {"KickLeft", "kickLeft", "Foot.R"},
                           {"KickRight", "kickRight", "Foot.R"}};
// Seconds a striking limb stays armed after a move starts.
constexpr float kArmedWindow = 0.85f;

// One engine over the real content folder, made afresh by each test. Declare it before a Rig or
// anything loaded, since those use its Content.
struct ContentWorld {
  ContentWorld() : engine(Options()) {}
  // Static because it runs in the constructor's initialiser, before the engine exists. Its side
  // effects matter as much as its result: the types are registered before the engine is built or a
  // template is loaded.
  static EngineOptions Options() {
    SetLogToStderr(false);
    // Every type the game itself knows: templates hold physics, puppet and duel components.
    app::RegisterTypes();
    EngineOptions o;
    o.contentRoot = kContent.string();
    return o;
  }
  Content& content() { return engine.content(); }
  Engine engine;
};

// Asset paths (no extension) of every file with this extension below a content folder.
std::vector<std::string> FilesBelow(const std::string& folder, const std::string& ext) {
  std::vector<std::string> out;
  // The iterator throws if the folder is missing, so a renamed folder fails the test instead of
  // giving an empty list.
  for (const auto& e : fs::recursive_directory_iterator(kContent / folder)) {
    if (!e.is_regular_file() || e.path().extension() != ext) continue;
    // Below the content root, sounds/hit/a.wav becomes "sounds/hit/a": relative() drops the root,
    // replace_extension() with no argument drops the ending, and generic_string() keeps forward
    // slashes on every platform.
    fs::path rel = fs::relative(e.path(), kContent);
    out.push_back(rel.replace_extension().generic_string());
  }
  // Directory iteration has no fixed order; sorting makes failures come out in the same order on
  // each run.
  std::sort(out.begin(), out.end());
  return out;
}

// Tells what a JSON file holds without loading it as an asset. A "record" key names the kind and
// wins; otherwise an "object" key means a template; with neither the result is empty, which the
// record test reports as an unexpected kind.
std::string RecordKind(Content& c, const std::string& path) {
  const Json j = c.ReadJson(kContent / (path + ".json"), path + ".json");
  if (j.contains("record")) return j["record"].get<std::string>();
  return j.contains("object") ? "Template" : "";
}

// A fighter's animated body built from the skeleton template, with the fighter's controller.
struct Rig {
  // Instantiates the skeleton under "Animated", so bone paths start at "Torso". If the skeleton
  // fails to load the rig simply has no bones, and the checks on bones fail instead of the
  // constructor.
  explicit Rig(Content& content) {
    animated = Object::Create("Animated");
    auto skeleton = content.Load<Template>("anims/Skeleton");
    if (skeleton) Object::Instantiate(*skeleton, animated);
    animator = animated->AddComponent<Animator>();
    // The clips' events call the animated body's companion, as on a real fighter.
    animated->AddComponent<CustomAnimation>();
    animator->controller = content.Load<AnimatorController>("anims/Fighter");
    animator->boneMap = content.Load<BoneMap>("anims/Humanoid");
  }
  // A bone that isn't found reads as the origin rather than stopping the test. The checks still
  // notice: a limb stuck at z = 0 misses the 0.55 reach, and a foot at y = 0 is below the 0.03
  // floor limit.
  Vec3 Where(const std::string& bone) const {
    Object* o = animated->FindChild(Path(bone));
    return o ? o->transform().Position() : Vec3(0);
  }
  // Turns a bone's name into its path below "Animated": "Hand.L" gives
  // "Torso/Chest/Arm.L/Forearm.L/Hand.L". A name not in kBones comes back unchanged and is then
  // tried as a path itself.
  static std::string Path(const std::string& bone) {
    for (const auto& [name, path] : kBones)
      if (name == bone) return path;
    return bone;
  }
  // Advances only the animator, in 1/60 s steps; the engine's own frame is not run, so the pose
  // comes from the animation alone.
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) animator->Advance(1.0f / 60);
  }
  // The farthest forward (+z, the way the fighter faces) that a limb gets within `window`
  // seconds, stepping at 60 frames a second.
  float Reach(const std::string& bone, float window) {
    // Starts far below any real position so that a limb staying behind the body still reports its
    // true z. The pose is read after each step, so the one held before the call doesn't count; the
    // 0.85 s window is about 51 steps.
    float best = -1e9f;
    for (float t = 0; t < window; t += 1.0f / 60) {
      animator->Advance(1.0f / 60);
      best = std::max(best, Where(bone).z);
    }
    return best;
  }
  Object* animated = nullptr;
  Animator* animator = nullptr;
};

// ---- animation --------------------------------------------------------------------------------

TEST(AnimationContent, EveryClipLoadsPosesOnlyRigBonesAndCallsOnlyFighterOperations) {
  ContentWorld w;
  std::set<std::string> bones;
  for (const auto& [name, path] : kBones) bones.insert(name);
  // Clip events name their function as text. Looking each name up in the companion's type
  // information catches a misspelt event here, without having to play the clip up to it.
  const TypeInfo& custom = TypeOf<CustomAnimation>();
  int clips = 0;
  for (const std::string& path : FilesBelow("anims", ".json")) {
    SCOPED_TRACE(path);
    const std::string kind = RecordKind(w.content(), path);
    // The same folder also holds the controller, the skeleton and the bone map, which are not
    // clips and have tests of their own.
    if (kind != "AnimationClip") continue;
    LogCapture log;
    auto clip = w.content().Load<AnimationClip>(path);
    ASSERT_TRUE(clip) << (log.Lines().empty() ? "" : log.Lines()[0]);
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // line, so index 0 is in range. The assertion above has to test for an empty list because a
    // load can return null with nothing logged.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
    ++clips;
    EXPECT_GT(clip->length, 0.1f);
    for (const auto& t : clip->rotations) EXPECT_TRUE(bones.count(t.bone)) << t.bone;
    for (const auto& t : clip->positions) EXPECT_EQ(t.bone, "Torso") << "only the hips move";
    EXPECT_EQ(clip->rotations.size(), bones.size()) << "every clip poses the whole body";
    for (const auto& e : clip->events) EXPECT_TRUE(custom.FindMethod(e.function)) << e.function;
  }
  // Guards against passing with nothing checked, as would happen if the kind's name changed and
  // the loop skipped every file.
  EXPECT_GE(clips, 10);
}

TEST(AnimationContent, TheControllerHasTheFightersParametersStatesAndTransitions) {
  ContentWorld w;
  LogCapture log;
  auto c = w.content().Load<AnimatorController>("anims/Fighter");
  ASSERT_TRUE(c) << (log.Lines().empty() ? "" : log.Lines()[0]);
  const std::pair<const char*, ParameterType> params[] = {
      {"moving", ParameterType::Bool},        {"backing", ParameterType::Bool},
      {"idle", ParameterType::Bool},          {"free", ParameterType::Bool},
      {"punchLeft", ParameterType::Trigger},  {"punchRight", ParameterType::Trigger},
      {"kickLeft", ParameterType::Trigger},   {"kickRight", ParameterType::Trigger}};
  for (const auto& [name, type] : params) {
    const int i = c->FindParameter(name);
    // A missing parameter gives a negative index, so the test must stop here before the index is
    // used on the next line.
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(c->parameters[i].type, type) << name;
  }
  const AnimatorLayer& base = c->layers.at(0);
  EXPECT_EQ(base.states[base.defaultIndex].name, "Idle");
  for (const AnimatorState& s : base.states) {
    SCOPED_TRACE(s.name);
    EXPECT_TRUE(s.clip);
    // A looping state may last until a parameter changes. Any other needs a transition with an
    // exit time and no conditions, so that it ends by itself whatever the parameters are.
    if (s.Loops()) continue;
    // A strike or move that could not leave would freeze the fighter.
    EXPECT_TRUE(std::any_of(s.transitions.begin(), s.transitions.end(),
                            [](const AnimatorTransition& t) { return t.HasExitTime() && t.conditions.empty(); }));
  }
  for (const Strike& s : kStrikes) {
    EXPECT_GE(base.FindState(s.state), 0) << s.state;
    // Exactly one condition is required, the strike's own trigger. A second condition on the
    // transition could hold the strike back although its trigger was set.
    EXPECT_TRUE(std::any_of(base.anyState.begin(), base.anyState.end(), [&](const AnimatorTransition& t) {
      return t.to == s.state && t.conditions.size() == 1 && t.conditions[0].parameter == s.trigger;
    })) << s.trigger;
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST(AnimationContent, TheBoneMapFindsAllFifteenBonesOfTheSkeleton) {
  ContentWorld w;
  LogCapture log;
  Rig rig(w.content());
  for (const auto& [name, path] : kBones) EXPECT_TRUE(rig.animated->FindChild(path)) << path;
  const std::pair<HumanBone, const char*> mapped[] = {
      {HumanBone::Hips, "Torso"},          {HumanBone::Chest, "Chest"},
      {HumanBone::Head, "Head"},           {HumanBone::LeftUpperArm, "Arm.L"},
      {HumanBone::LeftLowerArm, "Forearm.L"}, {HumanBone::LeftHand, "Hand.L"},
      {HumanBone::RightUpperArm, "Arm.R"}, {HumanBone::RightLowerArm, "Forearm.R"},
      {HumanBone::RightHand, "Hand.R"},    {HumanBone::LeftUpperLeg, "Thigh.L"},
      {HumanBone::LeftLowerLeg, "Calve.L"}, {HumanBone::LeftFoot, "Foot.L"},
      {HumanBone::RightUpperLeg, "Thigh.R"}, {HumanBone::RightLowerLeg, "Calve.R"},
      {HumanBone::RightFoot, "Foot.R"}};
  for (const auto& [bone, name] : mapped) {
    // The map must lead to an object in the built skeleton, not just hold a name. The name
    // compared is the bone's own, without its path.
    Object* o = rig.animator->BoneObject(bone);
    ASSERT_TRUE(o) << name;
    EXPECT_EQ(o->name, name);
  }
  // The rig stands about 1.75 m tall, facing +z, feet on its origin.
  EXPECT_NEAR(rig.Where("Head").y + 0.25f, 1.75f, 0.02f);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
}

TEST(AnimationContent, TheStrikeTriggersPlayTheirStrikesAndTheFighterReturnsToTheGuard) {
  ContentWorld w;
  Rig rig(w.content());
  LogCapture log;
  Animator& a = *rig.animator;
  // Lets the animator take up its guard first; the hand position read next is what each strike
  // must come back to.
  a.Advance(0.1f);
  const Vec3 guardHand = rig.Where("Hand.L");
  for (const Strike& s : kStrikes) {
    SCOPED_TRACE(s.state);
    a.SetTrigger(s.trigger);
    a.Advance(1.0f / 60);
    // One frame after the trigger the controller may still be blending from the guard, with the
    // strike as its next state, or may already be in it. Both count as started.
    EXPECT_TRUE(a.NextState().IsName(s.state) || a.CurrentState().IsName(s.state));
    // The armed limb reaches out at the other fighter (who stands about a metre ahead).
    EXPECT_GT(rig.Reach(s.limb, kArmedWindow), 0.55f) << s.limb;
    // Time for the rest of the strike and the blend back. Together with the armed window the
    // strike gets about 2.35 s to return to Idle before the next trigger is set.
    rig.Run(1.5f);
    EXPECT_TRUE(a.CurrentState().IsName("Idle")) << a.CurrentState().name;
    EXPECT_LT(glm::distance(rig.Where("Hand.L"), guardHand), 0.03f) << "back in the guard";
  }
  a.SetBool("moving", true);
  rig.Run(0.5f);
  EXPECT_TRUE(a.CurrentState().IsName("WalkForward"));
  // Bools keep their value, unlike triggers, so each one is cleared before the next is set;
  // otherwise two would be true at once and the state reached would depend on the transitions'
  // order.
  a.SetBool("moving", false);
  a.SetBool("backing", true);
  rig.Run(0.5f);
  EXPECT_TRUE(a.CurrentState().IsName("WalkBackward"));
  a.SetBool("backing", false);
  a.SetBool("idle", true);
  rig.Run(0.5f);
  EXPECT_TRUE(a.CurrentState().IsName("Idle"));
  EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
}

TEST(AnimationContent, FeetStayOnTheGroundWhileStandingAndWalking) {
  ContentWorld w;
  Rig rig(w.content());
  for (const char* state : {"Idle", "WalkForward", "WalkBackward"}) {
    SCOPED_TRACE(state);
    rig.animator->Play(state);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 90; ++i) {
      rig.animator->Advance(1.0f / 60);
      // Only the lower foot counts, since a walk lifts the other one. With ankles at 0.05 and 0.20
      // the frame's value is 0.05; floating shows up when even the lower foot is too high.
      const float low = std::min(rig.Where("Foot.L").y, rig.Where("Foot.R").y);
      lowest = std::min(lowest, low);
      highest = std::max(highest, low);
    }
    // The lower ankle stays about its own height above the floor: no sinking, no floating.
    EXPECT_GT(lowest, 0.03f);
    EXPECT_LT(highest, 0.12f);
  }
}

// ---- records ----------------------------------------------------------------------------------

TEST(RecordContent, EveryRecordAndTemplateLoadsWithoutAFault) {
  ContentWorld w;
  int loaded = 0;
  for (const std::string& path : FilesBelow("records", ".json")) {
    SCOPED_TRACE(path);
    LogCapture log;
    const std::string kind = RecordKind(w.content(), path);
    bool ok = false;
    // The kind picks the C++ type to load as, so a new kind of record needs its own branch here;
    // until then its files fail as unexpected.
    if (kind == "EnemyData") ok = w.content().Load<EnemyData>(path) != nullptr;
    else if (kind == "SkillData") ok = w.content().Load<SkillData>(path) != nullptr;
    else if (kind == "BodyTransform") ok = w.content().Load<BodyTransform>(path) != nullptr;
    else if (kind == "MuscleSetting") ok = w.content().Load<MuscleSetting>(path) != nullptr;
    else if (kind == "Template") ok = w.content().Load<Template>(path) != nullptr;
    else if (kind == "BoneJoint") ok = w.content().Load<BoneJoint>(path) != nullptr;
    else if (kind == "BoneMap") ok = w.content().Load<BoneMap>(path) != nullptr;
    else ADD_FAILURE() << "unexpected kind \"" << kind << "\"";
    EXPECT_TRUE(ok);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
    loaded += ok;
  }
  EXPECT_GE(loaded, 40);
}

TEST(RecordContent, MovesNameAnimationStatesAndStrikeWithALimbThatReachesInTime) {
  ContentWorld w;
  auto controller = w.content().Load<AnimatorController>("anims/Fighter");
  ASSERT_TRUE(controller);
  auto skills = w.content().LoadAll<SkillData>("records/Skills");
  EXPECT_GE(skills.size(), 6u);
  for (const auto& s : skills) {
    SCOPED_TRACE(s->assetName);
    // A move has no separate field for its animation: the record's asset name is the state's name,
    // so renaming one without the other breaks the move.
    EXPECT_GE(controller->layers[0].FindState(s->assetName), 0) << "the move's state";
    ASSERT_TRUE(s->bodyPath);
    EXPECT_TRUE(kLimbPaths.count(s->bodyPath->path)) << s->bodyPath->path;
    EXPECT_GT(s->stamina, 0);
    EXPECT_GE(s->transitionTime, 0);
    EXPECT_LT(s->transitionTime, 0.5f);
    EXPECT_GE(s->offsetTime, 0);
    EXPECT_LT(s->offsetTime, 0.3f) << "a late start would skip the strike";
    EXPECT_GE(s->force.x, 0) << "moves push toward the player";

    // Played as the enemy plays it, the armed limb must reach out inside its armed window.
    Rig rig(w.content());
    // The rig is new for each move, so no earlier strike affects the measurement; this short
    // advance puts it in the guard before the cross-fade.
    rig.animator->Advance(0.2f);
    rig.animator->CrossFade(s->assetName, s->transitionTime, 0, s->offsetTime);
    // Keeps what follows the last slash: "Marionette/Torso/Thigh.L/Calve.L/Foot.L" gives "Foot.L",
    // the name that Reach expects.
    const std::string limb = s->bodyPath->path.substr(s->bodyPath->path.rfind('/') + 1);
    EXPECT_GT(rig.Reach(limb, kArmedWindow), 0.55f) << limb;
  }
}

TEST(RecordContent, TheLadderClimbsAndItsBossesAreBiggerAndFightDifferently) {
  ContentWorld w;
  auto ladder = w.content().LoadAll<EnemyData>("records/Enemies");
  ASSERT_GE(ladder.size(), 15u);
  // Every fifth rung is a boss. The index counts from zero, so these are 4, 9, 14 and so on, and
  // the order in which LoadAll returns the records is the ladder itself.
  auto isBoss = [](size_t i) { return (i + 1) % 5 == 0; };
  // Gathered over the whole ladder before any boss is checked, because a boss's own move must not
  // appear on a later normal enemy either.
  std::set<std::string> normalMoves;
  for (size_t i = 0; i < ladder.size(); ++i)
    if (!isBoss(i))
      for (const auto& s : ladder[i]->skills) normalMoves.insert(s->assetName);
  // The nearest normal enemy below the current rung. Bosses don't update it, so enemy 5 is
  // compared with enemy 3, not with boss 4. Index 0 is never a boss, so it is set before the first
  // boss reads it.
  const EnemyData* lastNormal = nullptr;
  for (size_t i = 0; i < ladder.size(); ++i) {
    const EnemyData& e = *ladder[i];
    SCOPED_TRACE(e.assetName);
    EXPECT_FALSE(e.skills.empty()) << "an enemy without moves never attacks";
    EXPECT_GT(e.maxHP, 0);
    EXPECT_GT(e.maxSTM, 0);
    EXPECT_GT(e.mvSpeed, 1) << "backing off pushes by mvSpeed - 1";
    EXPECT_GT(e.attackRange, 0.5f);
    EXPECT_GT(e.attackRate, 0);
    for (const auto& s : e.skills) EXPECT_LE(s->stamina, e.maxSTM) << s->assetName << " could never be afforded";
    if (isBoss(i)) {
      EXPECT_GE(e.scale.y, 1.15f) << "bosses are bigger";
      EXPECT_EQ(e.scale.x, e.scale.y);
      // One that keeps further off than a fighter's reach backs away from every exchange.
      EXPECT_LE(e.attackRange, 1.1f) << "a boss stands and fights";
      EXPECT_GT(e.maxHP, lastNormal->maxHP);
      EXPECT_GT(e.attackDamage, lastNormal->attackDamage);
      // A boss may be the last rung, with no next enemy to compare against.
      if (i + 1 < ladder.size()) {
        EXPECT_GT(e.maxHP, ladder[i + 1]->maxHP);
      }
      EXPECT_TRUE(std::any_of(e.skills.begin(), e.skills.end(),
                              [&](const auto& s) { return !normalMoves.count(s->assetName); }))
          << "a boss has a move of its own";
    } else {
      EXPECT_LT(e.scale.y, 1.15f);
      if (lastNormal) {
        EXPECT_GE(e.maxHP, lastNormal->maxHP);
        EXPECT_GE(e.attackDamage, lastNormal->attackDamage);
        EXPECT_LE(e.attackRate, lastNormal->attackRate) << "later enemies attack sooner";
      }
      lastNormal = &e;
    }
  }
  EXPECT_GT(ladder.back()->maxHP, 2 * ladder.front()->maxHP);
}

TEST(RecordContent, EveryMuscleHasItsSettingInMuscleOrder) {
  ContentWorld w;
  auto muscles = w.content().LoadAll<MuscleSetting>("records/Muscles");
  // Must stop the test on a mismatch, as the loop uses the same index into both lists.
  ASSERT_EQ(muscles.size(), kBones.size());
  for (size_t i = 0; i < muscles.size(); ++i) {
    const MuscleSetting& m = *muscles[i];
    std::string bone = kBones[i].first;
    // Asset names carry no dots: "Arm.L" becomes "ArmL" and is compared with the asset name after
    // its first three characters. Comparing by position is what proves the muscle order.
    bone.erase(std::remove(bone.begin(), bone.end(), '.'), bone.end());
    EXPECT_EQ(m.assetName.substr(3), bone) << "element " << i;
    for (float v : {m.MappingWeight, m.PinWeight, m.MuscleWeight, m.MuscleDamper}) {
      EXPECT_GT(v, 0) << m.assetName;
      EXPECT_LE(v, 1) << m.assetName;
    }
  }
}

TEST(RecordContent, TheCardCatalogueKeepsTheUpgradeOrderWithPictures) {
  ContentWorld w;
  auto tpl = w.content().Load<Template>("records/Cards/DataCards");
  ASSERT_TRUE(tpl);
  // Reads the component from the template's prototype, so no copy has to be instantiated.
  const DataCards* cards = tpl->Prototype().GetComponent<DataCards>();
  ASSERT_TRUE(cards);
  const char* order[] = {"Max HP", "Attack", "Stamina", "Speed", "Critical", "Dodge", "Block"};
  ASSERT_EQ(cards->dataCards.size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i) {
    // Looks for the name anywhere in the card's text, so the wording around it may change while
    // the position in the list may not.
    EXPECT_NE(cards->dataCards[i].text.find(order[i]), std::string::npos) << cards->dataCards[i].text;
    EXPECT_TRUE(cards->dataCards[i].sprite) << i;
  }
}

// ---- sounds and pictures ----------------------------------------------------------------------

TEST(SoundContent, EveryCategoryHasSeveralSmallMonoClips) {
  ContentWorld w;
  const std::string categories[] = {"step", "whoosh", "hit", "block", "scream", "dead", "random", "click", "samsak"};
  uintmax_t bytes = 0;
  for (const std::string& c : categories) {
    SCOPED_TRACE(c);
    const auto files = FilesBelow("sounds/" + c, ".wav");
    EXPECT_GE(files.size(), 3u);
    for (const std::string& path : files) {
      SCOPED_TRACE(path);
      LogCapture log;
      auto clip = w.content().Load<AudioClip>(path);
      ASSERT_TRUE(clip);
      EXPECT_TRUE(log.Lines().empty());
      EXPECT_EQ(clip->Channels(), 1);
      EXPECT_EQ(clip->SampleRate(), 22050);
      EXPECT_GT(clip->Length(), 0.02);
      EXPECT_LT(clip->Length(), 1.5);
      int peak = 0;
      // Widened to int before abs, since the lowest sample, -32768, has no positive counterpart in
      // 16 bits.
      for (int16_t s : clip->Samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
      // 32767 / 10 is 3276 in integer division, so the loudest sample must reach at least 3277.
      EXPECT_GT(peak, 32767 / 10) << "audible";
      bytes += fs::file_size(kContent / (path + ".wav"));
    }
  }
  // The limit is for all categories together: 1500 KiB, or 1,536,000 bytes of WAV files on disk.
  EXPECT_LT(bytes, 1500u * 1024u);
}

TEST(SoundContent, TheSoundServiceTemplateFillsEveryCategory) {
  ContentWorld w;
  LogCapture log;
  auto tpl = w.content().Load<Template>("records/Audio/AudioManager");
  ASSERT_TRUE(tpl);
  const AudioManager* m = tpl->Prototype().GetComponent<AudioManager>();
  ASSERT_TRUE(m);
  // Pointers to the lists let one loop check them all without copying. A new category must be
  // added both here and to the folder names in the test above.
  for (const auto* clips : {&m->stepClips, &m->whooshClips, &m->hitClips, &m->blockClips, &m->screamClips,
                            &m->deadClips, &m->randomClips, &m->clickClips, &m->samsakClips}) {
    EXPECT_GE(clips->size(), 3u);
    for (const auto& c : *clips) EXPECT_TRUE(c);
  }
  EXPECT_GE(tpl->Prototype().GetComponents<AudioSource>().size(), 2u);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
}

TEST(PictureContent, EveryPictureDecodesAndTheCardsAllHaveFaces) {
  ContentWorld w;
  int cards = 0;
  for (const std::string& path : FilesBelow("pictures", ".png")) {
    SCOPED_TRACE(path);
    auto picture = w.content().Load<Picture>(path);
    ASSERT_TRUE(picture);
    Image image;
    std::string error;
    // Loading the Picture asset isn't taken as proof that its pixels decode, so the file it points
    // to is decoded here as well.
    ASSERT_TRUE(LoadImageFile(picture->file, &image, &error)) << error;
    EXPECT_GE(std::min(image.width, image.height), 64);
    EXPECT_EQ(image.width, picture->size.x);
    // Something is drawn: not a blank, fully transparent picture.
    int opaque = 0;
    // Pixels are four bytes with alpha last, so starting at 3 and stepping by 4 visits only alpha.
    // A 64 by 64 picture has 4096 pixels and needs more than 512 with alpha above 64.
    for (size_t i = 3; i < image.rgba.size(); i += 4) opaque += image.rgba[i] > 64;
    EXPECT_GT(opaque, image.width * image.height / 8);
    // rfind with position 0 matches only at the start of the path, so this adds one for each
    // picture in the cards folder. The seven expected below equal the entries of the card
    // catalogue.
    cards += path.rfind("pictures/cards/", 0) == 0;
  }
  EXPECT_EQ(cards, 7);
}

}  // namespace
}  // namespace rf
