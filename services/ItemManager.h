#pragma once
// The character shop: shows the chosen character as a standing model, keeps the gem total on
// screen, builds the list of character cards, performs purchases and starts play.
//
// A purchase is all or nothing: the lower balance and the ownership reach the store's file in
// one save, and when that save fails both are put back, on screen and in memory. A character
// already owned is never bought again, and a balance short of the price tells the player how
// many gems are missing.
//
// The tiles show what the player has: an owned character's tile reads "OWNED" instead of a
// price, the chosen one's "SELECTED" inside a gold frame, and a price the balance cannot pay
// is greyed. They follow every purchase and choice at once.
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"

namespace rf {

class ItemCard;
class Text;

class ItemManager : public Component {
  RF_COMPONENT(ItemManager)
 public:
  Ref<Object> menu;      // the menu panel of the shop scene
  Ref<Object> purchase;  // the purchase panel, holding the card list
  Ref<Object> content;   // the container of the card list (the object named "Content")
  Ref<Text> gemTotal;    // shows the gem balance

  static void Describe(TypeBuilder<ItemManager>& t);

  // Shows a character standing in the shop and, if it is owned, chooses it (saved at once).
  // A missing card shows the default character "Item/0_Brenno".
  void showChar(std::shared_ptr<const ItemCard> item);
  // Buys a character if the balance covers its price; "gem not enought" and a message on screen
  // otherwise. Does nothing for a character already owned.
  void buyChar(std::shared_ptr<const ItemCard> item);
  // Back to the menu panel; empties the card list.
  void showMenu();
  // To the purchase panel; builds the card list.
  void showPurchase();
  // Starts play: loads the duel scene "tes" asynchronously.
  void playGame();

  // Shows the chosen (or on a first visit the default) character, lists the cards, shows gems.
  void OnStart() override;

  // The character model standing in the shop now, or null.
  Object* LoadedChar() const { return loadedChar.Get(); }
  // The face of a price button the balance cannot pay, top and bottom of its gradient.
  inline static const Color kUnaffordableTop{0.56f, 0.56f, 0.62f, 1};
  inline static const Color kUnaffordableBottom{0.32f, 0.32f, 0.4f, 1};
  // The message shown when the balance is short of a price.
  static std::string NotEnoughText(int missing);
  // Every character card of the folder "Item", in the order listed.
  const std::vector<std::shared_ptr<const ItemCard>>& Cards() const { return itemCard; }

 private:
  void ShowGems(int balance);
  // Shows on each tile whether its character is owned, chosen or affordable.
  void RefreshTiles();

  Ref<Object> loadedChar;  // the standing model; owned by the shop
  std::vector<std::shared_ptr<const ItemCard>> itemCard;
  struct Tile {
    Ref<Object> tile;
    std::shared_ptr<const ItemCard> item;
    Color buyTop, buyBottom;  // the price button's own face, from the template
  };
  std::vector<Tile> tiles_;  // the cards built by showPurchase
};

}  // namespace rf
