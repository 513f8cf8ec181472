// Typed event bus with synchronous delivery.
//
// - Send delivers to every handler registered for the message type before it returns.
// - A handler may send; the inner send is delivered in full before the outer one goes on.
// - A handler registered during a send does not get that message, but gets every later one, even
//   from the same outer handler.
// - A subscription with an owner node ends when that node is gone (end of the frame in which it
//   was destroyed).
// - A message with no handler is dropped.
#pragma once
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/NodeRef.h"

namespace tr {

class EventBus {
 public:
  template <class M>
  void Subscribe(Node* owner, std::function<void(const M&)> fn) {
    auto wrapped = std::make_shared<std::function<void(const void*)>>(
        [f = std::move(fn)](const void* m) { f(*static_cast<const M*>(m)); });
    Add(std::type_index(typeid(M)), owner, std::move(wrapped));
  }
  template <class M>
  void Send(const M& message) {
    // Handlers get a copy: a handler that changes the sender's variable does not change what the
    // later handlers of this send see.
    const M copy = message;
    Dispatch(std::type_index(typeid(M)), &copy);
  }
  template <class M>
  size_t HandlerCount() const {
    return Count(std::type_index(typeid(M)));
  }
  void RemoveOwner(const Node* owner);
  void Clear() { handlers_.clear(); }

 private:
  struct Entry {
    NodeRef owner;
    bool owned = false;
    bool removed = false;
    std::shared_ptr<std::function<void(const void*)>> fn;
  };
  void Add(std::type_index type, Node* owner, std::shared_ptr<std::function<void(const void*)>> fn);
  void Dispatch(std::type_index type, const void* message);
  size_t Count(std::type_index type) const;
  void Compact();
  std::unordered_map<std::type_index, std::vector<Entry>> handlers_;
  int sending_ = 0;
  bool dirty_ = false;
};

}  // namespace tr
