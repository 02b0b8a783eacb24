// Constants shared across the engine's modules (nodes, actions, the director) and by the ads
// stand-in, kept apart so that a module needs no other module's header for them.
#pragma once

namespace engine {

// Completion tolerance of anything timed (actions, transitions, stand-in operations): a span
// counts as over when its elapsed time is within this of its length, so a 2 s delay stepped 120
// times by 1/60 s ends on frame 120, not 121.
inline constexpr double kTimeEpsilon = 1e-9;

// The tag of a node or an action that has none.
inline constexpr int kInvalidTag = -1;

}  // namespace engine
