// Small actions that several screens share.
#pragma once
#include <string>
#include <string_view>

namespace tr {

class Image;
class Node;
class ResLoader;

// True once all four princesses are free: the saved record holds no captive.
bool IsFreePlay();
// Shows the screen's "FreePlay_Group" in free play and hides it otherwise; returns IsFreePlay().
bool ShowFreePlayGroup(Node* screen);
// Sets the text of the node called `name` below `root`, where there is one with a Text.
void SetTextOf(Node* root, std::string_view name, std::string text);

// Shows the captive princess of the saved record in `image`; hides it once all are free.
void ShowCaptivePrincess(Image* image, const ResLoader& loader);
// Closes every screen (the game screen too) and opens the main screen anew.
void ReturnToMainScreen();

}  // namespace tr
