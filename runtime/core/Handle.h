#pragma once
// Weak references to objects and components: a slot index and a generation, so a reference
// to something destroyed reads as empty instead of dangling.
#include <cstdint>
#include <vector>

namespace rf {

// Base of everything a Ref can point at. Registers itself in the slot table for its lifetime.
class Tracked {
 public:
  Tracked();
  virtual ~Tracked();
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  uint32_t SlotIndex() const { return slot_; }
  uint32_t SlotGeneration() const { return generation_; }

 private:
  uint32_t slot_;
  uint32_t generation_;
};

// Process-wide table of live Tracked things.
class SlotTable {
 public:
  struct Slot {
    Tracked* ptr = nullptr;
    uint32_t generation = 1;
  };
  static SlotTable& Get();
  Tracked* Lookup(uint32_t index, uint32_t generation) const {
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.generation == generation ? s.ptr : nullptr;
  }

 private:
  friend class Tracked;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

// A weak reference; empty by default and once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) {
      index_ = target->SlotIndex();
      generation_ = target->SlotGeneration();
    }
  }
  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const {
    if (generation_ == 0) return nullptr;
    return static_cast<T*>(SlotTable::Get().Lookup(index_, generation_));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { generation_ = 0; }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace rf
