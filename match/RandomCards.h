#pragma once
// The slot-machine draw of the level-complete screen. Its object's first three children are
// the card slots (a button, a picture, a label each). Each activation spins the three slots
// through random cards of the catalogue; they settle after 1, 2 and 3 s on three different
// cards, and a slot's button works once it has settled.
#include <vector>

#include "data/Card.h"
#include "runtime/core/Object.h"
#include "runtime/core/Reflect.h"
#include "runtime/tween/TweenSequence.h"

namespace rf {

class RandomCards : public Component {
  RF_COMPONENT(RandomCards)
 public:
  std::vector<const Card*> cardTemps;  // the pool a still-spinning slot may show

  static void Describe(TypeBuilder<RandomCards>&) {}

  // Starts a fresh draw.
  void OnEnable() override;
  // Collects the children of the draw's object.
  void OnStart() override;

 private:
  // One slot's animation: `kali` changes, `sec` seconds apart.
  void PrepareTween(int pos, int kali, float sec);
  // Shows a random pool card in slot `pos`.
  void Randomize(int pos);
  void Settle(int pos);
  static void SetCardText(Object& g, const std::string& t);
  static void SetCardImage(Object& g, const std::shared_ptr<const Picture>& s);
  static void SetCard(int pos, const Card* id);
  static const Card* GetCard(int pos);

  std::vector<Ref<Object>> cards;  // every child of the draw's object; nothing reads it
  TweenSequence spins_[3];         // the slots' animations of the current draw
  int settled_ = 0;                // slots of the current draw that have settled
};

}  // namespace rf
