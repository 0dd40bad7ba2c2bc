#include "services/ItemManager.h"

#include <algorithm>

#include <string>

#include "data/ItemCard.h"
#include "runtime/core/Content.h"
#include "runtime/core/Log.h"
#include "runtime/core/Math.h"
#include "runtime/core/Scene.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/Text.h"
#include "services/SaveNotice.h"
#include "services/ScreenNotice.h"
#include "services/StandingModel.h"

namespace rf {

namespace {

constexpr const char* kDefaultCard = "Item/0_Brenno";
constexpr const char* kCardTemplate = "UI/_Purchase/item_card";

void SetText(Object* o, const std::string& text) {
  if (!o) return;
  if (auto* t = o->GetComponent<Text>()) t->text = text;
}

}  // namespace

void ItemManager::Describe(TypeBuilder<ItemManager>& t) {
  t.Field("menu", &ItemManager::menu)
      .Field("purchase", &ItemManager::purchase)
      .Field("content", &ItemManager::content)
      .Field("gemTotal", &ItemManager::gemTotal);
  t.Method("showMenu", &ItemManager::showMenu)
      .Method("showPurchase", &ItemManager::showPurchase)
      .Method("playGame", &ItemManager::playGame);
}

void ItemManager::OnStart() {
  PreferenceStore& prefs = Prefs();
  const std::string chosen = prefs.GetString("char", "-");
  if (chosen == "-") {
    // First visit: the default character is given and chosen. These defaults are written
    // without a save of their own; the next save (a choice, a purchase, a won level) keeps them.
    showChar(Resources::Load<ItemCard>(kDefaultCard));
    prefs.SetInt("Brenno", 1);
    prefs.SetString("char", "0_Brenno");
  } else {
    showChar(Resources::Load<ItemCard>("Item/" + chosen));
  }
  itemCard = Resources::LoadAll<ItemCard>("Item");
  // One tile per character: the default character is reachable under two paths.
  std::vector<std::string> seen;
  std::erase_if(itemCard, [&](const std::shared_ptr<const ItemCard>& c) {
    if (std::find(seen.begin(), seen.end(), c->item_name) != seen.end()) return true;
    seen.push_back(c->item_name);
    return false;
  });
  ShowGems(prefs.GetInt("gem", 0));
  // A save that failed before the shop opened (a duel, the menu) is told here.
  SaveNotice::ShowIfPending();
}

void ItemManager::ShowGems(int balance) {
  if (Text* t = gemTotal.Get()) t->text = std::to_string(balance);
}

void ItemManager::showChar(std::shared_ptr<const ItemCard> item) {
  if (Object* standing = loadedChar.Get()) Object::Destroy(standing);
  loadedChar = nullptr;
  if (!item) item = Resources::Load<ItemCard>(kDefaultCard);
  if (!item) return;  // no default card either: the loader has logged the content fault
  PreferenceStore& prefs = Prefs();
  if (prefs.GetInt(item->item_name, 0) != 0) {
    prefs.SetString("char", item->assetName);
    prefs.Save();
    SaveNotice::ShowIfPending();
    RefreshTiles();
  }
  loadedChar = StandModel(*item, transform().Position(), transform().Rotation());
}

void ItemManager::buyChar(std::shared_ptr<const ItemCard> item) {
  if (!item) return;
  PreferenceStore& prefs = Prefs();
  // A second tap on a card already bought (or the default's) never charges again.
  if (prefs.GetInt(item->item_name, 0) != 0) return;
  const int balance = prefs.GetInt("gem", 0);
  if (balance < item->item_cost) {
    Log("gem not enought");
    ScreenNotice::Show(NotEnoughText(ClampToInt(static_cast<long long>(item->item_cost) - balance)));
    return;
  }
  // Both values go to disk in one save; if it fails, memory goes back to what it was, so the
  // balance and the ownership the game goes on with are the ones on disk.
  // A save that put the new file in place counts even if it may not survive a power cut:
  // rolling back then would leave memory short of what stands on disk.
  const PreferenceStore::Snapshot before = prefs.Capture();
  const int after = ClampToInt(static_cast<long long>(balance) - item->item_cost);
  prefs.SetInt("gem", after);
  prefs.SetInt(item->item_name, 1);
  if (!prefs.Save()) {
    prefs.Restore(before);
    Log("The purchase could not be saved: nothing was bought");
    SaveNotice::ShowIfPending();
    return;
  }
  ShowGems(after);
  Log("Ok!");
  RefreshTiles();
}

std::string ItemManager::NotEnoughText(int missing) {
  return "not enough gems: " + std::to_string(missing) + " more needed";
}

void ItemManager::RefreshTiles() {
  std::erase_if(tiles_, [](const Tile& t) { return !t.tile || t.tile->IsDestroying(); });
  if (tiles_.empty()) return;
  const PreferenceStore& prefs = Prefs();
  const int balance = prefs.GetInt("gem", 0);
  const std::string chosen = prefs.GetString("char", "-");
  for (const Tile& t : tiles_) {
    Object* tile = t.tile.Get();
    const bool owned = prefs.GetInt(t.item->item_name, 0) != 0;
    const bool selected = owned && t.item->assetName == chosen;
    if (Object* buy = tile->GetChild(1)) {
      buy->SetActive(!owned);
      // Greyed but still tappable, so a tap says how many gems are missing.
      if (auto* face = buy->GetComponent<PictureWidget>()) {
        const bool affordable = balance >= t.item->item_cost;
        face->color = affordable ? t.buyTop : kUnaffordableTop;
        face->bottomColor = affordable ? t.buyBottom : kUnaffordableBottom;
      }
    }
    if (Object* mark = tile->FindChild("Owned")) {
      mark->SetActive(owned);
      SetText(mark->FindChild("Label"), selected ? "SELECTED" : "OWNED");
    }
    if (Object* frame = tile->FindChild("Selected")) frame->SetActive(selected);
  }
}

void ItemManager::showPurchase() {
  if (Object* m = menu.Get()) m->SetActive(false);
  if (Object* p = purchase.Get()) p->SetActive(true);
  Object* parent = Object::Find("Content");
  auto card = Resources::Load<Template>(kCardTemplate);
  if (!parent || !card) return;
  Ref<ItemManager> self(this);
  for (const auto& item : itemCard) {
    Object* tile = Object::Instantiate(*card, parent);
    SetText(tile->GetChild(0), item->item_name);
    if (auto* picture = tile->GetComponent<PictureWidget>()) {
      picture->sprite = item->item_img;
      // A portrait is shown as drawn; a card without one keeps the template's colours.
      if (item->item_img) {
        picture->color = {1, 1, 1, 1};
        picture->gradient = false;
      }
    }
    Object* buy = tile->GetChild(1);
    if (buy) SetText(buy->GetChild(0), std::to_string(item->item_cost));
    if (auto* select = tile->GetComponent<Button>())
      select->AddListener([self, item] {
        if (self) self->showChar(item);
      });
    if (auto* button = buy ? buy->GetComponent<Button>() : nullptr)
      button->AddListener([self, item] {
        if (self) self->buyChar(item);
      });
    Tile entry{Ref<Object>(tile), item, {1, 1, 1, 1}, {1, 1, 1, 1}};
    if (auto* face = buy ? buy->GetComponent<PictureWidget>() : nullptr) {
      entry.buyTop = face->color;
      entry.buyBottom = face->bottomColor;
    }
    tiles_.push_back(std::move(entry));
  }
  // An owned card has no buy button.
  RefreshTiles();
}

void ItemManager::showMenu() {
  const std::string chosen = Prefs().GetString("char", "-");
  showChar(Resources::Load<ItemCard>(chosen == "-" ? std::string("Item/Brenno") : "Item/" + chosen));
  if (Object* list = content.Get())
    for (size_t i = 0; i < list->ChildCount(); ++i) Object::Destroy(list->GetChild(i));
  if (Object* m = menu.Get()) m->SetActive(true);
  if (Object* p = purchase.Get()) p->SetActive(false);
}

void ItemManager::playGame() { SceneManager::LoadSceneAsync("tes"); }

}  // namespace rf
