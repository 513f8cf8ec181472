// The kept game in progress as a start reads it: bytes of GameInProgress.json through
// SaveStore::Load, then DecodeGameInProgress. Whatever the bytes, the reader must not crash, must
// say why it refuses a record, and a record it accepts must come back unchanged when written out
// (as the store writes it) and read again.
#include <fstream>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "core/GameInProgress.h"
#include "core/KeptGame.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/SaveStore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tr::Log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using nlohmann::json;
  static tr::fuzz::ScratchDir dir("kept");
  static tr::SaveStore store(dir.path());
  const std::string_view text = tr::fuzz::AsText(data, size);
  {
    std::ofstream out(store.PathOf(tr::KeptGame::kKey), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const tr::SaveStore::Loaded loaded = store.Load(tr::KeptGame::kKey);
  if (loaded.status != tr::SaveStore::Status::Ok) {
    FUZZ_CHECK(!loaded.error.empty());
    return 0;
  }
  std::string error;
  const auto decoded = tr::DecodeGameInProgress(loaded.value, &error);
  if (!decoded) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  const json encoded = tr::EncodeGameInProgress(*decoded);
  const json reread = json::parse(encoded.dump(1, '\t', false, json::error_handler_t::replace), nullptr, false);
  const auto again = tr::DecodeGameInProgress(reread, &error);
  FUZZ_CHECK(again && *again == *decoded);
  return 0;
}
