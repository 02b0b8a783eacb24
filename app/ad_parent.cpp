// The activity from the engine's Android bridge.
#include "app/ad_parent.h"

#include "engine/platform/platform.h"

ads::AdParent getAdParent() { return engine::android::getActivity(); }
