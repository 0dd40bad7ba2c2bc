#include "match/RandomCards.h"

#include <algorithm>

#include "match/DataCards.h"
#include "runtime/core/Engine.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/core/Trace.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/PictureWidget.h"
#include "runtime/ui/Text.h"
#include "services/AudioManager.h"

namespace rf {

namespace {
struct SlotSpin {
  int changes;
  float interval;
};
// Slot 0 settles after 1 s, slot 1 after 2 s, slot 2 after 3 s.
constexpr SlotSpin kSpins[3] = {{5, 0.2f}, {10, 0.2f}, {15, 0.2f}};
constexpr Color kSpinning{0.5f, 0.5f, 0.5f, 1};
constexpr Color kSettled{1, 1, 1, 1};
}  // namespace

void RandomCards::OnStart() {
  cards.clear();
  for (size_t i = 0; i < object().ChildCount(); ++i) cards.emplace_back(object().GetChild(i));
}

void RandomCards::OnEnable() {
  DataCards* catalogue = DataCards::data;
  if (!catalogue) {
    Log("The card draw found no card catalogue");
    return;
  }
  // A fresh draw replaces what is left of an earlier one, which would otherwise take cards
  // out of this draw's pool.
  for (TweenSequence& spin : spins_) spin.Kill();
  settled_ = 0;
  cardTemps.clear();
  for (const Card& card : catalogue->dataCards) cardTemps.push_back(&card);
  // Every picture the spin may show is read now, as the panel opens, rather than the first
  // time a spin lands on it: a picture read and decoded mid-spin stalls the animation.
  if (RenderSystem* render = Engine::Exists() ? Engine::Current().GetSystem<RenderSystem>() : nullptr)
    for (const Card* card : cardTemps)
      if (card->sprite) render->SpriteFor(*card->sprite);
  for (int pos = 0; pos < 3; ++pos) PrepareTween(pos, kSpins[pos].changes, kSpins[pos].interval);
}

void RandomCards::PrepareTween(int pos, int kali, float sec) {
  Object* slot = object().GetChild(pos);
  if (!slot) return;
  if (Button* button = slot->GetComponent<Button>()) button->interactable = false;
  if (PictureWidget* picture = slot->GetComponent<PictureWidget>()) picture->color = kSpinning;
  TweenSequence spin = Tween::Sequence();
  for (int i = 0; i < kali; ++i) spin.AppendInterval(sec).AppendCallback([this, pos] { Randomize(pos); });
  // The spins go on even when the panel is hidden by a choice; they end with the object.
  spin.SetLink(&object()).OnComplete([this, pos] { Settle(pos); });
  spins_[pos] = spin;
}

void RandomCards::Settle(int pos) {
  if (Object* slot = object().GetChild(pos)) {
    if (Button* button = slot->GetComponent<Button>()) button->interactable = true;
    if (PictureWidget* picture = slot->GetComponent<PictureWidget>()) picture->color = kSettled;
  }
  // The settled card leaves the pool, so the later slots end on other cards.
  if (auto it = std::find(cardTemps.begin(), cardTemps.end(), GetCard(pos)); it != cardTemps.end())
    cardTemps.erase(it);
  if (AudioManager* audio = AudioManager::audioManager) audio->PlayClick();
  if (++settled_ == 3 && DataCards::data) {
    const DataCards& d = *DataCards::data;
    if (Trace::Enabled())
      Trace::Emit("cardDraw", {{"cards", {d.GetChoosenID(0), d.GetChoosenID(1), d.GetChoosenID(2)}}});
  }
}

void RandomCards::Randomize(int pos) {
  if (AudioManager* audio = AudioManager::audioManager) audio->PlayRandom();
  // A catalogue of fewer than three cards leaves the last slot nothing to show.
  if (cardTemps.empty()) return;
  const Card* card = cardTemps[Random::Range(0, static_cast<int>(cardTemps.size()))];
  if (Object* slot = object().GetChild(pos)) {
    SetCardText(*slot, card->text);
    SetCardImage(*slot, card->sprite);
  }
  SetCard(pos, card);
}

void RandomCards::SetCardText(Object& g, const std::string& t) {
  // Hidden slots still change when the panel closed before they settled.
  if (Text* label = g.GetComponentInChildren<Text>(true)) label->text = t;
}

void RandomCards::SetCardImage(Object& g, const std::shared_ptr<const Picture>& s) {
  if (PictureWidget* picture = g.GetComponent<PictureWidget>()) picture->sprite = s;
}

void RandomCards::SetCard(int pos, const Card* id) {
  if (DataCards::data) DataCards::data->cardIds[pos] = id;
}

const Card* RandomCards::GetCard(int pos) { return DataCards::data ? DataCards::data->cardIds[pos] : nullptr; }

}  // namespace rf
