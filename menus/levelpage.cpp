// The level-select screen.
#include "menus/levelpage.h"

bool Levelpage::init() { return Layer::init(); }
