/*
 * Registers the animation types, giving clips and controllers the loader that runs their Finish
 * once fields are read.
 */
#include "runtime/anim/AnimTypes.h"

#include "runtime/anim/AnimLoad.h"
#include "runtime/anim/Animator.h"

namespace rf {

void RegisterAnimTypes() {
  TypeRegistry::AddComponent<Animator>();
  anim_detail::RegisterCheckedRecord<AnimationClip>();
  anim_detail::RegisterCheckedRecord<AnimatorController>();
  Content::RegisterRecord<BoneMap>();
}

}  // namespace rf
