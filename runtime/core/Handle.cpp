/*
 * Gives each tracked object a slot for its lifetime and reuses freed slots under a new generation.
 */
#include "runtime/core/Handle.h"

namespace rf {

SlotTable& SlotTable::Get() {
  static SlotTable table;
  return table;
}

Tracked::Tracked() {
  SlotTable& t = SlotTable::Get();
  if (!t.free_.empty()) {
    slot_ = t.free_.back();
    t.free_.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(t.slots_.size());
    t.slots_.push_back({});
  }
  t.slots_[slot_].ptr = this;
  generation_ = t.slots_[slot_].generation;
}

Tracked::~Tracked() {
  SlotTable& t = SlotTable::Get();
  SlotTable::Slot& s = t.slots_[slot_];
  s.ptr = nullptr;
  // Generation 0 means "empty reference", so skip it on wrap-around.
  if (++s.generation == 0) s.generation = 1;
  // After slot 3 at generation 1 is freed, its next owner gets generation 2, so old references
  // still miss.
  t.free_.push_back(slot_);
}

}  // namespace rf
