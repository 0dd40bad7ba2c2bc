/*
 * Polls the virtual input each frame and turns it into movement flags and strike calls on the
 * ActorControl found on the same object at start; without that controller a frame does nothing.
 */
#include "duel/ButtonControl.h"

#include "duel/ActorControl.h"
#include "runtime/input/InputSystem.h"

namespace rf {

void ButtonControl::Describe(TypeBuilder<ButtonControl>& t) {
  t.Field("horizontalAxis", &ButtonControl::horizontalAxis).Field("jumpButton", &ButtonControl::jumpButton);
}

void ButtonControl::OnStart() { pc = object().GetComponent<ActorControl>(); }

void ButtonControl::OnFrame() {
  ActorControl* c = pc.Get();
  if (!c) return;
  VirtualInput& input = Input().Virtual();
  inputHorizontal = input.GetAxis(horizontalAxis);
  // Both branches write all three flags, so a change of direction cannot leave moving and backing
  // set together.
  if (inputHorizontal > 0) {
    c->_backing = false;
    c->_moving = true;
    c->_idle = false;
  } else if (inputHorizontal < 0) {
    c->_backing = true;
    c->_moving = false;
    c->_idle = false;
  }
  // Each button on its own: two pressed in one frame both strike, in this order.
  if (input.GetButtonDown("LPunch")) c->TapLeft();
  if (input.GetButtonDown("RPunch")) c->TapRight();
  if (input.GetButtonDown("LKick")) c->Kick("kickLeft");
  if (input.GetButtonDown("RKick")) c->Kick("kickRight");
}

}  // namespace rf
