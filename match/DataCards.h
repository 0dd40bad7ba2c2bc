#pragma once
// The catalogue of upgrade cards and the three cards on show. A card's position in the
// catalogue selects its upgrade: 0 max health, 1 attack damage, 2 max stamina, 3 move force,
// 4 critical-hit chance, 5 dodge chance, 6 block chance.
#include <array>
#include <vector>

#include "data/Card.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class DataCards : public Component {
  RF_COMPONENT(DataCards)
 public:
  // The scene's catalogue: set on its first frame, cleared when it goes.
  inline static DataCards* data = nullptr;

  std::vector<Card> dataCards;  // the catalogue, in upgrade order; never changed at run time
  // The card shown in slots 0, 1 and 2 (an entry of dataCards, or null).
  std::array<const Card*, 3> cardIds{};

  static void Describe(TypeBuilder<DataCards>& t) { t.Field("dataCards", &DataCards::dataCards); }

  // The catalogue position of the card in slot `code`, or -1 when it is not in the catalogue.
  int GetChoosenID(int code) const;

  void OnStart() override;
  void OnDestroy() override;
};

}  // namespace rf
