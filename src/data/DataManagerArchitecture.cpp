/*
 * Creates the one GameData of an engine; the Has check lets Get call Ensure every time.
 */
#include "data/DataManagerArchitecture.h"

#include <memory>

#include "data/GameData.h"
#include "platform/Model.h"

namespace tr {

void DataManagerArchitecture::Ensure() {
  ModelRegistry& models = Engine::Current().models();
  if (!models.Has<GameData>()) models.Register(std::make_unique<GameData>());
}

}  // namespace tr
