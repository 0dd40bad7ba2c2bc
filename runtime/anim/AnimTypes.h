#pragma once
// Registers the animation module's component and asset kinds; call once at start-up, before
// content loads (the app and the tests do).
namespace rf {

// The Animator component and the AnimationClip, AnimatorController and BoneMap records.
void RegisterAnimTypes();

}  // namespace rf
