// Model registry: each model type is registered once, initialised on first use, and the same
// instance is handed to every caller.
#pragma once
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace tr {

class Model {
 public:
  virtual ~Model() = default;
  virtual void OnInit() {}

 private:
  friend class ModelRegistry;
  bool initialised_ = false;
};

class ModelRegistry {
 public:
  template <class T>
  void Register(std::unique_ptr<T> model) {
    models_[std::type_index(typeid(T))] = std::move(model);
  }
  template <class T>
  bool Has() const {
    return models_.count(std::type_index(typeid(T))) != 0;
  }
  // Null when T was never registered.
  template <class T>
  T* Get() {
    auto it = models_.find(std::type_index(typeid(T)));
    if (it == models_.end()) return nullptr;
    Model* m = it->second.get();
    if (!m->initialised_) {
      m->initialised_ = true;
      m->OnInit();
    }
    return static_cast<T*>(m);
  }
  void Clear() { models_.clear(); }

 private:
  std::unordered_map<std::type_index, std::unique_ptr<Model>> models_;
};

}  // namespace tr
