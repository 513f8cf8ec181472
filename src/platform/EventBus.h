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
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/NodeRef.h"

namespace tr {

class EventBus {
 public:
  template <class M>
  void Subscribe(Node* owner, std::function<void(const M&)> fn) {
    Add(TypeKey<M>(), owner, std::make_shared<TypedHandler<M>>(std::move(fn)));
  }
  template <class M>
  void Send(const M& message) {
    // Handlers get a copy: a handler that changes the sender's variable does not change what the
    // later handlers of this send see.
    const M copy = message;
    Dispatch(TypeKey<M>(), &copy);
  }
  template <class M>
  size_t HandlerCount() const {
    return Count(TypeKey<M>());
  }
  void RemoveOwner(const Node* owner);
  void Clear();
  // A number of the latest send begun on this bus, never given to another send on any bus: every
  // handler of one send sees the same number, unless a handler before it sent something itself.
  uint64_t sendSerial() const { return sends_; }

 private:
  // A handler takes the message as untyped; its typed wrapper holds the caller's function as it
  // came (one allocation a subscription, not a second for a function around the function).
  struct Handler {
    virtual ~Handler() = default;
    virtual void Call(const void* message) const = 0;
  };
  template <class M>
  struct TypedHandler final : Handler {
    explicit TypedHandler(std::function<void(const M&)> f) : fn(std::move(f)) {}
    void Call(const void* message) const override { fn(*static_cast<const M*>(message)); }
    std::function<void(const M&)> fn;
  };
  struct Entry {
    NodeRef owner;
    bool owned = false;
    bool removed = false;
    std::shared_ptr<const Handler> fn;
  };
  // A small number per message type, handed out on first use: the handler lists are found by
  // index, with no hashing of type names on every send.
  template <class M>
  static size_t TypeKey() {
    static const size_t key = NewTypeKey();
    return key;
  }
  static size_t NewTypeKey();
  void Add(size_t type, Node* owner, std::shared_ptr<const Handler> fn);
  void Dispatch(size_t type, const void* message);
  size_t Count(size_t type) const;
  void Compact();
  // By type key. Each list stays where it is (only its storage grows), and entries are erased
  // only when no send is running, so a send can hold on to its list and its handlers.
  std::vector<std::unique_ptr<std::vector<Entry>>> handlers_;
  int sending_ = 0;
  bool dirty_ = false;
  uint64_t sends_ = 0;
};

}  // namespace tr
