#pragma once
// The weights of one muscle of a duel fighter's puppet, applied in muscle-index order.
#include "runtime/core/Content.h"

namespace rf {

class MuscleSetting : public Record {
  RF_TYPE(MuscleSetting)
 public:
  float MappingWeight = 1;  // blend of the shown pose between animated and physical
  float PinWeight = 1;      // pin weight; also where a loosened pin returns after a hit
  float MuscleWeight = 1;   // strength weight
  float MuscleDamper = 1;   // damper weight

  static void Describe(TypeBuilder<MuscleSetting>& t) {
    t.Field("MappingWeight", &MuscleSetting::MappingWeight)
        .Field("PinWeight", &MuscleSetting::PinWeight)
        .Field("MuscleWeight", &MuscleSetting::MuscleWeight)
        .Field("MuscleDamper", &MuscleSetting::MuscleDamper);
  }
};

}  // namespace rf
