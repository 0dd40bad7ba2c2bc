/*
 * Finds the camera once at start, then copies its viewing direction onto the object every frame.
 */
#include "services/healthRotation.h"

namespace rf {

void healthRotation::OnStart() { cam = Object::FindWithTag("MainCamera"); }

void healthRotation::OnFrame() {
  Object* camera = cam.Get();
  if (!camera) return;
  Transform& self = transform();
  // Aims along the camera's forward, not at the camera, so the bar stays parallel to the screen
  // even off centre.
  self.LookAt(self.Position() + camera->transform().Forward(), {0, 1, 0});
}

}  // namespace rf
