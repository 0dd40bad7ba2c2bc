#pragma once
// One move of a duel enemy. Its asset name is the animation state it cross-fades into.
#include <memory>
#include <string>

#include "data/BodyTransform.h"
#include "runtime/core/Content.h"
#include "runtime/render/Picture.h"

namespace rf {

class SkillData : public Record {
  RF_TYPE(SkillData)
 public:
  float stamina = 1;          // stamina cost; chosen only while current stamina covers it
  float atkMult = 1;          // attack multiplier; nothing reads it
  float transitionTime = 0;   // cross-fade length, as a fraction of the state's length
  float offsetTime = 0;       // start point in the state, as a fraction of its length
  Vec3 force{0, 0, 0};        // velocity change (m/s) at the start; x is mirrored for the enemy
  std::shared_ptr<const BodyTransform> bodyPath;  // the striking limb, armed for 0.85 s
  std::shared_ptr<const Picture> icon;             // a picture of the move; nothing reads it
  std::string desc;           // a description; nothing reads it
  std::string triggerName;    // an animation trigger name; nothing reads it

  static void Describe(TypeBuilder<SkillData>& t) {
    t.Field("stamina", &SkillData::stamina)
        .Field("atkMult", &SkillData::atkMult)
        .Field("transitionTime", &SkillData::transitionTime)
        .Field("offsetTime", &SkillData::offsetTime)
        .Field("force", &SkillData::force)
        .Field("bodyPath", &SkillData::bodyPath)
        .Field("icon", &SkillData::icon)
        .Field("desc", &SkillData::desc)
        .Field("triggerName", &SkillData::triggerName);
  }
};

}  // namespace rf
