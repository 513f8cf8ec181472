// The game's model registry set-up: on first use it registers one GameData with the current
// engine's registry. Registration is per engine, so a new engine (a test) gets a fresh model.
#pragma once
#include "platform/Engine.h"
#include "platform/Model.h"

namespace tr {

class DataManagerArchitecture {
 public:
  // Registers GameData if the current engine's registry does not have it yet.
  static void Ensure();
  // The registry's model of type T, initialised on first request.
  template <class T>
  static T* Get() {
    Ensure();
    return Engine::Current().models().Get<T>();
  }
};

}  // namespace tr
