#pragma once
// Names a part of a fighter's body by its path below the fighter's root.
#include <string>

#include "runtime/core/Content.h"

namespace rf {

class BodyTransform : public Record {
  RF_TYPE(BodyTransform)
 public:
  std::string path;  // slash-separated child names from the root to the striking limb

  static void Describe(TypeBuilder<BodyTransform>& t) { t.Field("path", &BodyTransform::path); }
};

}  // namespace rf
