#pragma once
// The touch service: fingers going down, staying down and going up, delivered to subscribed
// handlers once per frame, and the number of fingers on the screen.
//
// Finger changes are fed at any time (mouse, touch screen, scripted input) and delivered in
// Deliver(), which the input system calls at the start of each frame: first each change in
// the order fed (a finger down → its down handlers; a finger up → its up handlers), then one
// update for every finger still on the screen, in the order they went down. A finger that goes
// down and up within one frame gets a down and an up, no update.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/input/TouchFinger.h"

namespace rf {

class TouchInput {
 public:
  using Handler = std::function<void(const TouchFinger&)>;
  // Tells whether a screen point (pixels, top-left origin) lies over an on-screen control.
  using HitTest = std::function<bool(Vec2 screenPosition)>;
  enum class Event { Down, Update, Up };

  // Adds a handler for one event; returns an id (> 0) for Unsubscribe. Handlers added while
  // an event is being delivered first hear the next one.
  int Subscribe(Event event, Handler handler);
  // Removes a handler; safe from inside a handler, and for ids already removed.
  void Unsubscribe(int id);
  // Handlers currently subscribed.
  size_t HandlerCount() const;

  // The on-screen controls' hit test, installed by the user interface (none: never over one).
  void SetHitTest(HitTest hitTest) { hitTest_ = std::move(hitTest); }
  bool IsOverControl(Vec2 screenPosition) const { return hitTest_ && hitTest_(screenPosition); }

  // Fingers on the screen now. A down handler counts its own finger; an up handler no longer.
  int FingerCount() const { return static_cast<int>(fingers_.size()); }
  // The finger with this index while it is on the screen, else null.
  const TouchFinger* Finger(int index) const;
  // Every finger on the screen, in the order they went down.
  const std::vector<TouchFinger>& Fingers() const { return fingers_; }

  // Feeding: a finger went down, moved, or went up (at its last position when not given).
  // A down for a finger already down is a move; a move or up for one not down is ignored.
  void FeedDown(int index, Vec2 screenPosition);
  void FeedMove(int index, Vec2 screenPosition);
  void FeedUp(int index);
  void FeedUp(int index, Vec2 screenPosition);
  // True when a finger with this index is down or will be after the changes fed so far.
  bool WillBeDown(int index) const;

  // A finger change fed and not yet delivered.
  struct Change {
    Event event;  // Down, Update (a move) or Up
    int index;
    Vec2 position;
    bool hasPosition;
  };
  // The changes fed since the last Deliver, in the order fed (what a recording keeps).
  const std::vector<Change>& Pending() const { return pending_; }

  // Delivers the changes fed since the last call and this frame's updates.
  void Deliver();
  // Lifts every finger (with up events) on the next Deliver.
  void LiftAll();
  // Forgets every finger and every change not yet delivered, raising nothing.
  void Clear();

 private:
  struct Subscription {
    int id;
    Event event;
    std::unique_ptr<Handler> handler;
  };
  void Raise(Event event, const TouchFinger& finger);
  TouchFinger* FindFinger(int index);

  std::vector<TouchFinger> fingers_;
  std::vector<Change> pending_;
  std::vector<Change> delivering_;
  std::vector<Subscription> subscriptions_;
  std::vector<TouchFinger> updateScratch_;
  HitTest hitTest_;
  int nextId_ = 1;
  int raising_ = 0;
  bool needsCompact_ = false;
};

}  // namespace rf
