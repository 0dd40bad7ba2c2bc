/*
 * Instantiates a card's model and disables its components whose type name is "ActorControl",
 * leaving the others as they were.
 */
#include "services/StandingModel.h"

#include "data/ItemCard.h"
#include "runtime/core/Content.h"
#include "runtime/core/Object.h"

namespace rf {

Object* StandModel(const ItemCard& item, Vec3 position, Quat rotation) {
  if (!item.model) return nullptr;
  Object* model = Object::Instantiate(*item.model, position, rotation);
  // Matching by type name spares this file the controller's header.
  for (const auto& c : model->Components())
    if (c->Type().name == "ActorControl") c->SetEnabled(false);
  return model;
}

}  // namespace rf
