#pragma once
// A character's model standing on show (the shop's podium, the menu's ring): a copy of its
// model whose fighter controller is switched off before its first frame, so it idles and
// neither joins a match nor takes input.
#include "runtime/core/Math.h"

namespace rf {

class ItemCard;
class Object;

// Creates the standing copy at a pose; null when the card has no model.
Object* StandModel(const ItemCard& item, Vec3 position, Quat rotation);

}  // namespace rf
