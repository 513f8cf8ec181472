/*
 * Backs Current() with one file-local pointer that construction sets and destruction may clear.
 */
#include "vocabulary/PlayField.h"

namespace tr {

namespace {
PlayField* gCurrent = nullptr;
}

PlayField* PlayField::Current() { return gCurrent; }

PlayField::PlayField() { gCurrent = this; }

PlayField::~PlayField() {
  // A newer field may already have taken the pointer, and an older one dying must not clear it.
  if (gCurrent == this) gCurrent = nullptr;
}

}  // namespace tr
