// The parent of every ad view: the Android activity as the engine's bridge hands it out.
#pragma once

#include "ads/ads.h"

ads::AdParent getAdParent();
