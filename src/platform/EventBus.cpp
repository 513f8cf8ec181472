#include "platform/EventBus.h"

namespace tr {

void EventBus::Add(std::type_index type, Node* owner, std::shared_ptr<std::function<void(const void*)>> fn) {
  Entry e;
  e.owner = owner;
  e.owned = owner != nullptr;
  e.fn = std::move(fn);
  handlers_[type].push_back(std::move(e));
}

void EventBus::Dispatch(std::type_index type, const void* message) {
  auto it = handlers_.find(type);
  if (it == handlers_.end()) return;
  ++sending_;
  // Handlers registered during this send are appended past `count` and wait for the next send.
  size_t count = it->second.size();
  for (size_t i = 0; i < count; ++i) {
    auto& list = handlers_[type];  // the map node is stable; the vector may grow
    if (i >= list.size()) break;   // the bus was cleared by a handler
    Entry& e = list[i];
    if (e.removed) continue;
    if (e.owned && !e.owner.get()) {
      e.removed = true;
      dirty_ = true;
      continue;
    }
    auto fn = e.fn;  // keep the handler alive while it runs
    (*fn)(message);
  }
  if (--sending_ == 0 && dirty_) Compact();
}

void EventBus::RemoveOwner(const Node* owner) {
  for (auto& [type, list] : handlers_)
    for (auto& e : list)
      if (e.owned && e.owner.get() == owner) e.removed = true;
  dirty_ = true;
  if (sending_ == 0) Compact();
}

size_t EventBus::Count(std::type_index type) const {
  auto it = handlers_.find(type);
  if (it == handlers_.end()) return 0;
  size_t n = 0;
  for (auto& e : it->second) n += !e.removed && (!e.owned || e.owner.get());
  return n;
}

void EventBus::Compact() {
  for (auto& [type, list] : handlers_)
    std::erase_if(list, [](const Entry& e) { return e.removed || (e.owned && !e.owner.get()); });
  dirty_ = false;
}

}  // namespace tr
