// The saved record as the game reads it at start-up: bytes of LocalData.json through
// SaveStore::Load (which refuses text nested too deep, as ParseJsonText does), then DecodeLocalData. Whatever the bytes, the reader must not crash, must say
// why it refuses a record, and a record it accepts must be one the game can use and must come
// back unchanged when written out and read again.
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "data/LocalDataCodec.h"
#include "data/SaveDataStringTools.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/SaveStore.h"

namespace {

using nlohmann::json;
using tr::LocalData;
using tr::RemoveGamePrincess;

bool Usable(const LocalData& d) {
  auto known = [](RemoveGamePrincess p) {
    return static_cast<int32_t>(p) >= 0 && p <= RemoveGamePrincess::Null;
  };
  if (!known(d.CurrentPrinvess)) return false;
  for (int32_t i = 0; i < tr::kPrincessCount; ++i) {
    auto p = static_cast<RemoveGamePrincess>(i);
    if (!d.PrincessesDic.count(p) || !d.ChallengeNum.count(p)) return false;  // first-run entries stay
  }
  for (auto& [p, freed] : d.PrincessesDic)
    if (!known(p)) return false;
  for (auto& [p, n] : d.ChallengeNum)
    if (!known(p) || n < 0) return false;
  // A boss a game can fight: a loss never takes a negative amount off it.
  return std::isfinite(d.BossHp) && std::isfinite(d.BossMaxHp) && d.BossMaxHp > 0 && d.BossHp <= d.BossMaxHp;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tr::Log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tr::fuzz::ScratchDir dir("save");
  static tr::SaveStore store(dir.path());
  const std::string_view text = tr::fuzz::AsText(data, size);
  const char* key = tr::SaveDataStringTools::LocalData;
  {
    std::ofstream out(store.PathOf(key), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  // The store reads back exactly what the file says, or calls it corrupt.
  const tr::SaveStore::Loaded loaded = store.Load(key);
  const json direct = tr::ParseJsonText(text);
  if (direct.is_discarded()) {
    FUZZ_CHECK(loaded.status == tr::SaveStore::Status::Corrupt);
    FUZZ_CHECK(!loaded.error.empty());
    return 0;
  }
  FUZZ_CHECK(loaded.status == tr::SaveStore::Status::Ok);
  FUZZ_CHECK(loaded.value == direct);

  std::string error;
  const auto decoded = tr::DecodeLocalData(loaded.value, &error);
  const auto quiet = tr::DecodeLocalData(loaded.value, nullptr);
  FUZZ_CHECK(decoded.has_value() == quiet.has_value());
  if (!decoded) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(*decoded == *quiet);
  FUZZ_CHECK(Usable(*decoded));

  // Written out (in memory, and as the text Save writes) it reads as the same record.
  const json encoded = tr::EncodeLocalData(*decoded);
  const auto again = tr::DecodeLocalData(encoded, &error);
  FUZZ_CHECK(again && *again == *decoded);
  const json reread = json::parse(encoded.dump(1, '\t', false, json::error_handler_t::replace), nullptr, false);
  const auto fromText = tr::DecodeLocalData(reread, &error);
  FUZZ_CHECK(fromText && *fromText == *decoded);
  return 0;
}
