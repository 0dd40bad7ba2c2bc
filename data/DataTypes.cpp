/*
 * Hands the content loader eight record kinds, so that a file whose "record" value names one of
 * them can be loaded as that type; Card and Level are embedded by value and need no entry.
 */
#include "data/DataTypes.h"

#include "data/BoneJoint.h"
#include "data/BodyTransform.h"
#include "data/EnemyData.h"
#include "data/ItemCard.h"
#include "data/ModelMaterial.h"
#include "data/ModelMesh.h"
#include "data/MuscleSetting.h"
#include "data/SkillData.h"

namespace rf {

void RegisterDataTypes() {
  Content::RegisterRecord<EnemyData>();
  Content::RegisterRecord<SkillData>();
  Content::RegisterRecord<BodyTransform>();
  Content::RegisterRecord<ItemCard>();
  Content::RegisterRecord<BoneJoint>();
  Content::RegisterRecord<MuscleSetting>();
  Content::RegisterRecord<ModelMesh>();
  Content::RegisterRecord<ModelMaterial>();
}

}  // namespace rf
