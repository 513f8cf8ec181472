// How often each record was added, by address, for the invariant checks' look-ups among a few
// hundred records: open addressing in a table kept from check to check, so a check neither
// sorts nor allocates once the table has grown, and slots of an older check read as empty (no
// clearing of the whole table each time).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vocabulary/PieceItem.h"

namespace tr {

class RecordCounts {
 public:
  // Empties the table, with room for `atMost` records before the next Clear.
  void Clear(size_t atMost) {
    size_t size = 64;
    while (size < atMost * 2) size *= 2;
    if (slots_.size() < size || ++check_ == 0) {
      slots_.assign(std::max(size, slots_.size()), Slot{});
      check_ = 1;
    }
    mask_ = slots_.size() - 1;
    nulls_ = 0;
    total_ = 0;
  }
  void Add(const PieceItem* r) {
    ++total_;
    if (!r) {
      ++nulls_;
      return;
    }
    Slot& s = slots_[Find(r)];
    if (s.check != check_) s = {r, 0, check_};
    ++s.count;
  }
  size_t Count(const PieceItem* r) const {
    if (!r) return nulls_;
    const Slot& s = slots_[Find(r)];
    return s.check == check_ ? s.count : 0;
  }
  size_t total() const { return total_; }

 private:
  struct Slot {
    const PieceItem* record = nullptr;
    size_t count = 0;
    uint64_t check = 0;  // the check that filled it; any other reads as empty
  };
  size_t Find(const PieceItem* r) const {
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(r));
    size_t i = static_cast<size_t>((bits * 0x9e3779b97f4a7c15ull) >> 32) & mask_;
    while (slots_[i].check == check_ && slots_[i].record != r) i = (i + 1) & mask_;
    return i;
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  uint64_t check_ = 0;
  size_t nulls_ = 0;
  size_t total_ = 0;
};

}  // namespace tr
