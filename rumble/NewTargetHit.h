#pragma once
// The head receiver of a rumble fighter: a contact by an armed hand of the opposing side calls
// the HeadHit of the fighter's body, whichever of the two contact handlers runs first.
#include <string>

#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class NewTargetHit : public Component {
  RF_COMPONENT(NewTargetHit)
 public:
  std::string tagger;  // the tag a striking hand must carry: the opposing side's

  static void Describe(TypeBuilder<NewTargetHit>& t);

  void OnContactBegin(const Collision& collision) override;
};

}  // namespace rf
