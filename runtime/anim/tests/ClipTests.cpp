// Clips and the other animation assets: sampling, the humanoid bone map, and content faults
// reported with their file and JSON path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AnimWorld.h"
#include "runtime/core/Content.h"

namespace fs = std::filesystem;

namespace rf::test {
namespace {

// The sampling tests hand the track straight to Sample, so the fixed bone name is never looked up
// on an object.
RotationTrack Track(std::vector<RotationKey> keys) { return {"Bone", std::move(keys)}; }

TEST(AnimationClip, SlerpsBetweenKeysAndHoldsTheEnds) {
  const Quat quarter = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
  const RotationTrack t = Track({{0, Identity()}, {1, quarter}});
  EXPECT_NEAR(AngleBetween(AnimationClip::Sample(t, 0.5f), glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0))), 0, 0.01f);
  // The quarter point tells slerp from a normalised lerp: both give 45 degrees half way, but here
  // the lerp would give about 21.6 degrees instead of 22.5.
  EXPECT_NEAR(AngleBetween(AnimationClip::Sample(t, 0.25f), glm::angleAxis(glm::radians(22.5f), Vec3(0, 1, 0))), 0, 0.01f);
  // Times before the first key and after the last are held at that key, neither extrapolated nor
  // looped.
  EXPECT_NEAR(AngleBetween(AnimationClip::Sample(t, -1), Identity()), 0, 0.01f);
  EXPECT_NEAR(AngleBetween(AnimationClip::Sample(t, 5), quarter), 0, 0.01f);

  // 170 and 190 degrees are 20 degrees apart: the midpoint is 180, not the long way round at 0.
  const RotationTrack wrap = Track({{0, EulerDegrees({0, 170, 0})}, {1, EulerDegrees({0, 190, 0})}});
  EXPECT_NEAR(AngleBetween(AnimationClip::Sample(wrap, 0.5f), EulerDegrees({0, 180, 0})), 0, 0.01f);

  // The keys lie 2 s apart, so time 1 is a fraction of 0.5. Taking the time itself as the fraction
  // would give the end key (2, 0, 0).
  const PositionTrack pos{"Bone", {{0, {0, 1, 0}}, {2, {2, 0, 0}}}};
  const Vec3 mid = AnimationClip::Sample(pos, 1);
  EXPECT_NEAR(glm::distance(mid, Vec3(1, 0.5f, 0)), 0, 1e-6f);
}

TEST(AnimationClip, TheAnimatorPosesBonesFromTheClipAtItsTime) {
  AnimWorld w;
  Animator& a = w.Rig();
  a.Play("Idle", 0, 0.5f);
  // A step of zero seconds applies the pose without moving the clip past the 0.5 s start, so the
  // hips must be at 1 - 0.5 * 0.2 = 0.9.
  a.Advance(0);
  // Idle turns the spine 90 degrees about y over 1 s and lowers the hips from 1 to 0.8.
  EXPECT_NEAR(AngleBetween(w.Bone("Spine").transform().localRotation, EulerDegrees({0, 45, 0})), 0, 0.01f);
  EXPECT_NEAR(w.Bone("Hips").transform().localPosition.y, 0.9f, 1e-5f);
  EXPECT_NEAR(AngleBetween(w.Bone("Head").transform().localRotation, Identity()), 0, 0.01f) << "unkeyed bones keep their pose";
}

TEST(BoneMap, FindsTheObjectOfEachHumanoidBone) {
  AnimWorld w;
  Animator& a = w.Rig();
  const std::pair<HumanBone, const char*> bones[] = {
      {HumanBone::Hips, "Hips"},           {HumanBone::Spine, "Spine"},
      {HumanBone::RightUpperArm, "Arm.R"}, {HumanBone::LeftUpperArm, "Arm.L"},
      {HumanBone::RightLowerArm, "Forearm.R"}, {HumanBone::LeftLowerArm, "Forearm.L"},
      {HumanBone::RightHand, "Hand.R"},    {HumanBone::LeftHand, "Hand.L"},
      {HumanBone::RightUpperLeg, "Thigh.R"}, {HumanBone::RightLowerLeg, "Calve.R"},
      {HumanBone::RightFoot, "Foot.R"},    {HumanBone::LeftUpperLeg, "Thigh.L"},
      {HumanBone::LeftLowerLeg, "Calve.L"}, {HumanBone::LeftFoot, "Foot.L"},
      {HumanBone::Head, "Head"},           {HumanBone::Chest, "Chest"},
      {HumanBone::Neck, "Neck"},
  };
  for (const auto& [bone, name] : bones) {
    SCOPED_TRACE(HumanBoneName(bone));
    Object* o = a.BoneObject(bone);
    // An assertion rather than an expectation, because the lines below dereference the pointer.
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name, name);
    EXPECT_EQ(a.BoneTransform(bone), &o->transform());
  }

  // A bone that is destroyed reads as missing, with one log line.
  Object::Destroy(a.BoneObject(HumanBone::LeftHand));
  w.Frames(1);
  // Capture starts after the frame that follows the destruction, so the count below covers just
  // the two lookups, which must share one line.
  LogCapture log;
  EXPECT_EQ(a.BoneObject(HumanBone::LeftHand), nullptr);
  EXPECT_EQ(a.BoneObject(HumanBone::LeftHand), nullptr);
  EXPECT_EQ(log.Count("for LeftHand"), 1u);
}

// Builds a small body by hand instead of using the rig, so that the map can hold a single entry.
TEST(BoneMap, AnUnmappedBoneIsNullAndLogged) {
  AnimWorld w;
  Object* body = Object::Create("Body");
  Object::Create("Hips", body);
  auto map = std::make_shared<BoneMap>();
  map->assetName = "Partial";
  // Paths are indexed by the enum's integer value. Head's entry is left at its default, which the
  // lookup must report as unmapped.
  map->bones.paths[static_cast<int>(HumanBone::Hips)] = "Hips";
  Animator* a = body->AddComponent<Animator>();
  LogCapture log;
  EXPECT_EQ(a->BoneObject(HumanBone::Hips), nullptr) << "no map yet";
  // The same bone was just looked up without a map; that failure must not stick once a map is
  // assigned.
  a->boneMap = map;
  ASSERT_NE(a->BoneObject(HumanBone::Hips), nullptr);
  EXPECT_EQ(a->BoneObject(HumanBone::Head), nullptr);
  EXPECT_TRUE(log.Contains("no bone map"));
  EXPECT_TRUE(log.Contains("the bone map Partial does not map Head"));
}

// An ofstream does not create directories, so the parents are made first. The temporary stream
// closes at the end of its statement, so the text is on disk before a load reads it.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

TEST(AnimContent, FaultsNameTheFileAndTheJsonPath) {
  // The process id keeps test runs going on at the same time out of each other's directory;
  // leftovers under the same name are removed first.
  const fs::path root = fs::temp_directory_path() / ("ragfight_anim_" + std::to_string(::getpid()));
  fs::remove_all(root);
  Write(root / "build.json", R"({"scenes": []})");
  // A valid clip for the controller cases to refer to, so they fail on their transitions and not
  // on a missing clip. Its only key lies at 0, which is why it states a length.
  Write(root / "A/Ok.json", R"({"record": "AnimationClip", "length": 1, "rotations": {"B": [[0, 0, 0, 0]]}})");
  struct Case {
    const char* kind;  // "clip", "controller" or "map"
    const char* json;
    const char* expected;
  };
  // The parameters give one bool, one trigger and one number, so each condition case can misuse a
  // particular type. The %s is replaced as plain text, not by printf.
  const char* ctl = R"({"record": "AnimatorController", "parameters": {"go": false, "hit": "trigger", "v": 0},
                        "layers": [{"states": [{"name": "S", "clip": "A/Ok", "transitions": [%s]}]}]})";
  auto withTransition = [&](const std::string& t) {
    std::string s = ctl;
    return s.replace(s.find("%s"), 2, t);
  };
  // These strings are named locals because the case table keeps their c_str() pointers;
  // temporaries would leave those pointers dangling.
  const std::string unknownState = withTransition(R"({"to": "T", "conditions": ["go"]})");
  const std::string unknownParam = withTransition(R"({"to": "S", "conditions": ["gone"]})");
  const std::string notTrigger = withTransition(R"({"to": "S", "conditions": ["!hit"]})");
  const std::string boolCompared = withTransition(R"({"to": "S", "conditions": ["go > 1"]})");
  const std::string badNumber = withTransition(R"({"to": "S", "conditions": ["v > x"]})");
  const std::string noCondition = withTransition(R"({"to": "S", "duration": 0.1})");
  // An expectation starting with X.json has the X replaced by the case's file name; the others are
  // matched as they stand, anywhere in a log line.
  const Case cases[] = {
      {"clip", R"({"record": "AnimationClip", "rotations": {"B": [[0, 0, 0, 0], [0, 1, 0, 0]]}})",
       "X.json at /rotations/B/1/0: key times must ascend"},
      {"clip", R"({"record": "AnimationClip", "rotations": {"B": [[0, 1, 2]]}})",
       "X.json at /rotations/B/0: expected a key [time, x, y, z] in degrees or [time, x, y, z, w]"},
      {"clip", R"({"record": "AnimationClip", "rotations": {"B": [[0, 0, 0, 0]]}})",
       "X.json at /length: a clip whose keys all lie at 0 needs a length above 0"},
      {"clip", R"({"record": "AnimationClip", "length": 1, "events": [{"time": 2, "function": "F"}]})",
       "X.json at /events/0/time: an event time must lie within the clip"},
      {"controller", unknownState.c_str(), "X.json at /layers/0/states/0/transitions/0/to: no state named \"T\""},
      {"controller", unknownParam.c_str(),
       "X.json at /layers/0/states/0/transitions/0/conditions/0: no parameter named \"gone\""},
      {"controller", notTrigger.c_str(), "\"hit\" is a trigger and cannot be tested this way"},
      {"controller", boolCompared.c_str(), "\"go\" is a bool and cannot be tested this way"},
      {"controller", badNumber.c_str(), "\"v > x\" does not compare with a number"},
      {"controller", noCondition.c_str(), "a transition needs conditions or an exit time"},
      {"controller", R"({"record": "AnimatorController", "layers": [{"states": [{"name": "S", "clip": "A/None"}]}]})",
       "A/None: resource not found"},
      {"map", R"({"record": "BoneMap", "bones": {"LeftPaw": "Hips"}})", "X.json at /bones/LeftPaw: unknown humanoid bone"},
  };
  AnimWorld w(root.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The counter gives each case its own asset name (Bad0, Bad1 and so on), so no load can be
    // answered by an earlier case's asset.
    static int n = 0;
    const std::string name = "Bad" + std::to_string(n++);
    std::string json = c.json;
    Write(root / (name + ".json"), json);
    // A new capture for each case, so a line logged by an earlier one cannot satisfy this one.
    LogCapture log;
    const std::string kind = c.kind;
    bool loaded = kind == "clip"         ? bool(Resources::Load<AnimationClip>(name))
                  : kind == "controller" ? bool(Resources::Load<AnimatorController>(name))
                                         : bool(Resources::Load<BoneMap>(name));
    EXPECT_FALSE(loaded);
    std::string expected = c.expected;
    // rfind with position 0 tests for a prefix. For the third case, "X.json at /length" becomes
    // "Bad2.json at /length".
    if (expected.rfind("X.json", 0) == 0) expected.replace(0, 1, name);
    EXPECT_TRUE(log.Contains(expected)) << (log.Lines().empty() ? "(no line)" : log.Lines()[0]);
  }
  // A good clip still loads from the same root, so the failures above come from the bad content
  // and not from the setup.
  EXPECT_TRUE(Resources::Load<AnimationClip>("A/Ok"));
  fs::remove_all(root);
}

}  // namespace
}  // namespace rf::test
