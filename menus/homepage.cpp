// The home menu.
#include "menus/homepage.h"

bool Homepage::init() { return Layer::init(); }
