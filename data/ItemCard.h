#pragma once
// One character of the shop, and the player's fighter in a duel. Lives in the folder "Item";
// its asset name is what the preference "char" stores.
#include <memory>
#include <string>

#include "runtime/core/Content.h"
#include "runtime/render/Picture.h"

namespace rf {

class ItemCard : public Record {
  RF_TYPE(ItemCard)
 public:
  std::string item_name;  // display name; also the preference key recording ownership (1 owned)
  int item_cost = 0;      // price in gems
  std::shared_ptr<const Picture> item_img;   // the picture on the shop tile
  std::shared_ptr<const Template> model;    // the fighter instantiated for the duel and the preview

  static void Describe(TypeBuilder<ItemCard>& t) {
    t.Field("item_name", &ItemCard::item_name)
        .Field("item_cost", &ItemCard::item_cost, Range{.min = 0})
        .Field("item_img", &ItemCard::item_img)
        .Field("model", &ItemCard::model);
  }
};

}  // namespace rf
