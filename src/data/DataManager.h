// Stateless way to the model registry, held by GameManager: GetData<GameData>().
#pragma once
#include "data/DataManagerArchitecture.h"

namespace tr {

class DataManager {
 public:
  template <class T>
  T* GetData() const {
    return DataManagerArchitecture::Get<T>();
  }
};

}  // namespace tr
