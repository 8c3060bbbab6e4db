#include "host/screenseam.h"

namespace {

GameScreen* current_screen = nullptr;

}  // namespace

GameScreen* CurrentGameScreen() { return current_screen; }
void SetGameScreen(GameScreen* screen) { current_screen = screen; }
