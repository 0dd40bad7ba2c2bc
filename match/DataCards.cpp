#include "match/DataCards.h"

namespace rf {

void DataCards::OnStart() {
  data = this;
  cardIds = {};
}

void DataCards::OnDestroy() {
  if (data == this) data = nullptr;
}

int DataCards::GetChoosenID(int code) const {
  if (code < 0 || code >= static_cast<int>(cardIds.size()) || !cardIds[code]) return -1;
  // Cards are told apart by identity: the entry of the catalogue that is shown.
  for (size_t i = 0; i < dataCards.size(); ++i)
    if (&dataCards[i] == cardIds[code]) return static_cast<int>(i);
  return -1;
}

}  // namespace rf
