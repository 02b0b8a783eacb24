// The splash screen.
#include "menus/splash.h"

bool Splash::init() { return Layer::init(); }
