#include "runtime/activeragdoll/MovementInputSource.h"

#include "runtime/input/InputSystem.h"

namespace rf {

void MovementInputSource::OnStart() {
  listeners_.clear();
  for (const auto& c : object().Components())
    if (dynamic_cast<MovementListener*>(c.get())) listeners_.emplace_back(c.get());
}

void MovementInputSource::OnFrame() {
  const VirtualInput& v = Input().Virtual();
  const Vec2 movement(v.GetAxis(horizontalAxis), v.GetAxis(verticalAxis));
  for (const Ref<Component>& c : listeners_)
    if (auto* l = dynamic_cast<MovementListener*>(c.Get())) l->MovementInput(movement);
}

}  // namespace rf
