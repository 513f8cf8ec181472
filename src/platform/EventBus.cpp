/*
 * Keeps one list of entries per type key. A send walks its list by index and only marks dead
 * entries; the outermost send erases them through Compact on its way out. Add only appends, so
 * handlers may subscribe, send or clear while a send runs.
 */
#include "platform/EventBus.h"

namespace tr {

size_t EventBus::NewTypeKey() {
  static size_t next = 0;
  return next++;
}

void EventBus::Add(size_t type, Node* owner, std::shared_ptr<const Handler> fn) {
  Entry e;
  e.owner = owner;
  e.owned = owner != nullptr;
  e.fn = std::move(fn);
  if (type >= handlers_.size()) handlers_.resize(type + 1);
  if (!handlers_[type]) handlers_[type] = std::make_unique<std::vector<Entry>>();
  handlers_[type]->push_back(std::move(e));
}

void EventBus::Dispatch(size_t type, const void* message) {
  static uint64_t serials = 0;
  sends_ = ++serials;
  if (type >= handlers_.size() || !handlers_[type]) return;
  std::vector<Entry>& list = *handlers_[type];
  ++sending_;
  // Handlers registered during this send are appended past `count` and wait for the next send.
  const size_t count = list.size();
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    Entry& e = list[i];
    if (e.removed) continue;
    // An entry subscribed without an owner also reads null here; the owned flag tells it from one
    // whose owner is gone.
    if (e.owned && !e.owner.get()) {
      e.removed = true;
      dirty_ = true;
      continue;
    }
    // The entry (and so its handler) stays while a send runs, even if the bus is cleared.
    const Handler* fn = e.fn.get();
    // A handler that subscribes to this type can move the entries, so e is not touched after the
    // call; the Handler sits behind a shared_ptr and stays put.
    fn->Call(message);
  }
  if (--sending_ == 0 && dirty_) Compact();
}

void EventBus::Clear() {
  if (sending_ == 0) {
    handlers_.clear();
    dirty_ = false;
    return;
  }
  // Dispatch still holds a reference to its list, so the entries are only marked.
  for (auto& list : handlers_)
    if (list)
      for (auto& e : *list) e.removed = true;
  dirty_ = true;
}

void EventBus::RemoveOwner(const Node* owner) {
  for (auto& list : handlers_)
    if (list)
      for (auto& e : *list)
        if (e.owned && e.owner.get() == owner) e.removed = true;
  dirty_ = true;
  if (sending_ == 0) Compact();
}

size_t EventBus::Count(size_t type) const {
  if (type >= handlers_.size() || !handlers_[type]) return 0;
  size_t n = 0;
  for (auto& e : *handlers_[type]) n += !e.removed && (!e.owned || e.owner.get());
  return n;
}

void EventBus::Compact() {
  for (auto& list : handlers_)
    if (list) std::erase_if(*list, [](const Entry& e) { return e.removed || (e.owned && !e.owner.get()); });
  dirty_ = false;
}

}  // namespace tr
