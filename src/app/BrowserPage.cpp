// Only the WebAssembly build compiles the page's side (see BrowserPage.h).
#if defined(__EMSCRIPTEN__)
#include "app/BrowserPage.h"

#include <emscripten.h>

#include <algorithm>

#include "data/GameData.h"
#include "platform/Engine.h"
#include "screens/GameManager.h"
#include "screens/RemoveGameMainPanel.h"

namespace tr {

namespace {
bool gHeld = false;
}  // namespace

bool PageHoldsGame() { return gHeld; }

}  // namespace tr

extern "C" {

// The page holds the game (1) or lets it go on (0).
EMSCRIPTEN_KEEPALIVE void tile_web_hold(int held) { tr::gHeld = held != 0; }

// What the game shows, as bits: 1 the main screen with nothing over it, 2 a princess was freed.
EMSCRIPTEN_KEEPALIVE int tile_web_screen() {
  using namespace tr;
  int flags = 0;
  const auto open = Engine::Current().panels().OpenPanels();
  if (open.size() == 1 && open.front()->PanelName() == RemoveGameMainPanel::Name) flags |= 1;
  if (GameData* data = GameManager::Data()) {
    const auto& freed = data->LocalData.PrincessesDic;
    if (std::any_of(freed.begin(), freed.end(), [](const auto& p) { return p.second; })) flags |= 2;
  }
  return flags;
}

}  // extern "C"

#endif
