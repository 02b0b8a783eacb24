// A fresh world for the menu screens: the headless engine, a stored-settings file of the test's
// own, the ads stand-in, the progress values, the identifiers and the platform hooks all back
// to their start.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "harness/game_test.h"

class MenuTest : public harness::GameTest {
 protected:
  // The scene requests made after the first scene, as "Name transition seconds".
  std::vector<std::string> requestsAfterFirst() const {
    std::vector<std::string> out;
    const auto& all = world.sceneRequests();
    for (std::size_t i = 1; i < all.size(); ++i) {
      std::ostringstream s;
      s << all[i].scene << " " << all[i].transition << " " << all[i].seconds;
      out.push_back(s.str());
    }
    return out;
  }

};
