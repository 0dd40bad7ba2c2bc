/*
 * Reads the stored "char" at start: the mark "-" skips the first load, a null load leads to
 * "Item/0_Brenno", and the model that StandModel returns is kept in standing_.
 */
#include "services/MenuFighter.h"

#include <string>

#include "data/ItemCard.h"
#include "runtime/core/Content.h"
#include "runtime/storage/PreferenceStore.h"
#include "services/StandingModel.h"

namespace rf {

void MenuFighter::OnStart() {
  const std::string chosen = Prefs().GetString("char", "-");
  std::shared_ptr<const ItemCard> item;
  if (chosen != "-") item = Resources::Load<ItemCard>("Item/" + chosen);
  if (!item) item = Resources::Load<ItemCard>("Item/0_Brenno");
  if (!item) return;  // the loader has logged the content fault
  standing_ = StandModel(*item, transform().Position(), transform().Rotation());
}

}  // namespace rf
