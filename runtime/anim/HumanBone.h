#pragma once
// Humanoid bone identifiers and the authored map from each bone to an object below the
// animated body, so game code can ask for "the left hand" without knowing the rig's names.
#include <array>
#include <string>
#include <utility>

#include "runtime/core/Content.h"
#include "runtime/core/Reflect.h"

namespace rf {

// The bones a humanoid rig may name. Count is not a bone.
enum class HumanBone {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  Count,
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

// The bone's content name ("LeftHand"); "" for Count.
const char* HumanBoneName(HumanBone bone);

template <>
struct EnumNames<HumanBone> {
  static constexpr std::pair<const char*, HumanBone> values[] = {
      {"Hips", HumanBone::Hips},
      {"Spine", HumanBone::Spine},
      {"Chest", HumanBone::Chest},
      {"Neck", HumanBone::Neck},
      {"Head", HumanBone::Head},
      {"LeftUpperArm", HumanBone::LeftUpperArm},
      {"LeftLowerArm", HumanBone::LeftLowerArm},
      {"LeftHand", HumanBone::LeftHand},
      {"RightUpperArm", HumanBone::RightUpperArm},
      {"RightLowerArm", HumanBone::RightLowerArm},
      {"RightHand", HumanBone::RightHand},
      {"LeftUpperLeg", HumanBone::LeftUpperLeg},
      {"LeftLowerLeg", HumanBone::LeftLowerLeg},
      {"LeftFoot", HumanBone::LeftFoot},
      {"RightUpperLeg", HumanBone::RightUpperLeg},
      {"RightLowerLeg", HumanBone::RightLowerLeg},
      {"RightFoot", HumanBone::RightFoot},
  };
};

// Child paths by bone, relative to the object that carries the animator; empty: not mapped.
struct HumanBonePaths {
  std::array<std::string, kHumanBoneCount> paths;
  const std::string& operator[](HumanBone b) const { return paths[static_cast<int>(b)]; }
};

// Reads {"LeftHand": "Hips/Spine/Arm.L/Forearm.L/Hand.L", ...}; unknown bone names are errors.
template <>
struct Codec<HumanBonePaths> {
  static void Read(const Json& v, HumanBonePaths& out, LoadContext& ctx);
};

// A shared record: the bone map of one rig, used by every fighter built on it.
class BoneMap : public Record {
  RF_TYPE(BoneMap)
 public:
  HumanBonePaths bones;
  static void Describe(TypeBuilder<BoneMap>& t) { t.Field("bones", &BoneMap::bones); }
};

}  // namespace rf
