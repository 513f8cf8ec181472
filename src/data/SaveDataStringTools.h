// Keys of the save store.
#pragma once

namespace tr {

struct SaveDataStringTools {
  static constexpr const char* LocalData = "LocalData";
};

}  // namespace tr
