#include "runtime/input/TouchInput.h"

#include <algorithm>

namespace rf {

int TouchInput::Subscribe(Event event, Handler handler) {
  const int id = nextId_++;
  subscriptions_.push_back({id, event, std::make_unique<Handler>(std::move(handler))});
  return id;
}

void TouchInput::Unsubscribe(int id) {
  for (Subscription& s : subscriptions_) {
    if (s.id != id) continue;
    if (raising_ > 0) {
      // The list is being walked (maybe inside this very handler): silence the entry now,
      // free it once delivery ends.
      s.id = 0;
      needsCompact_ = true;
    } else {
      std::erase_if(subscriptions_, [id](const Subscription& x) { return x.id == id; });
    }
    return;
  }
}

size_t TouchInput::HandlerCount() const {
  return static_cast<size_t>(
      std::count_if(subscriptions_.begin(), subscriptions_.end(), [](const Subscription& s) { return s.id != 0; }));
}

const TouchFinger* TouchInput::Finger(int index) const {
  for (const TouchFinger& f : fingers_)
    if (f.index == index) return &f;
  return nullptr;
}

TouchFinger* TouchInput::FindFinger(int index) {
  for (TouchFinger& f : fingers_)
    if (f.index == index) return &f;
  return nullptr;
}

void TouchInput::FeedDown(int index, Vec2 p) { pending_.push_back({Event::Down, index, p, true}); }
void TouchInput::FeedMove(int index, Vec2 p) { pending_.push_back({Event::Update, index, p, true}); }
void TouchInput::FeedUp(int index) { pending_.push_back({Event::Up, index, {0, 0}, false}); }
void TouchInput::FeedUp(int index, Vec2 p) { pending_.push_back({Event::Up, index, p, true}); }

bool TouchInput::WillBeDown(int index) const {
  bool down = Finger(index) != nullptr;
  for (const Change& c : pending_) {
    if (c.index != index) continue;
    if (c.event == Event::Down) down = true;
    if (c.event == Event::Up) down = false;
  }
  return down;
}

void TouchInput::LiftAll() {
  for (const TouchFinger& f : fingers_) pending_.push_back({Event::Up, f.index, {0, 0}, false});
}

void TouchInput::Clear() {
  fingers_.clear();
  pending_.clear();
}

void TouchInput::Raise(Event event, const TouchFinger& finger) {
  ++raising_;
  // Only the handlers present when the event began hear it.
  const size_t count = subscriptions_.size();
  for (size_t i = 0; i < count; ++i) {
    if (subscriptions_[i].id == 0 || subscriptions_[i].event != event) continue;
    // Held by pointer: a handler that subscribes another may move the list, not the handler.
    Handler* h = subscriptions_[i].handler.get();
    (*h)(finger);
  }
  --raising_;
  if (raising_ == 0 && needsCompact_) {
    std::erase_if(subscriptions_, [](const Subscription& s) { return s.id == 0; });
    needsCompact_ = false;
  }
}

void TouchInput::Deliver() {
  // Changes fed by handlers during delivery wait for the next frame.
  delivering_.swap(pending_);
  pending_.clear();
  for (const Change& c : delivering_) {
    TouchFinger* f = FindFinger(c.index);
    switch (c.event) {
      case Event::Down:
        if (f) {
          f->screenPosition = c.position;
          break;
        }
        fingers_.push_back({c.index, c.position, IsOverControl(c.position)});
        Raise(Event::Down, TouchFinger(fingers_.back()));
        break;
      case Event::Update:
        if (f) f->screenPosition = c.position;
        break;
      case Event::Up: {
        if (!f) break;
        TouchFinger lifted = *f;
        if (c.hasPosition) lifted.screenPosition = c.position;
        lifted.isOverGui = IsOverControl(lifted.screenPosition);
        fingers_.erase(fingers_.begin() + (f - fingers_.data()));
        Raise(Event::Up, lifted);
        break;
      }
    }
  }
  delivering_.clear();

  // Handlers may feed changes but cannot change the list during delivery; a copy keeps the
  // walk steady anyway (and costs nothing once its capacity is reached).
  updateScratch_.assign(fingers_.begin(), fingers_.end());
  for (TouchFinger& f : updateScratch_) {
    f.isOverGui = IsOverControl(f.screenPosition);
    if (TouchFinger* live = FindFinger(f.index)) live->isOverGui = f.isOverGui;
    Raise(Event::Update, f);
  }
}

}  // namespace rf
