#pragma once
// One upgrade card of the catalogue. It has no name of its own: its position in the catalogue
// says which statistic it raises.
#include <memory>
#include <string>

#include "runtime/core/Reflect.h"
#include "runtime/render/Picture.h"

namespace rf {

struct Card {
  RF_TYPE(Card)
 public:
  std::string text;                      // the label printed on the card
  std::shared_ptr<const Picture> sprite;  // the card's picture

  static void Describe(TypeBuilder<Card>& t) { t.Field("text", &Card::text).Field("sprite", &Card::sprite); }
};

}  // namespace rf
