// A fresh world for the menu screens: the headless engine, a stored-settings file of the test's
// own, the ads stand-in, the progress values, the identifiers and the platform hooks all back
// to their start.
#pragma once

#include <string>
#include <vector>

#include "harness/game_test.h"

class MenuTest : public harness::GameTest {
 protected:
  // The scene requests made after the first scene, as "Name transition seconds".
  std::vector<std::string> requestsAfterFirst() const {
    std::vector<std::string> out = requestTexts();
    if (!out.empty()) out.erase(out.begin());
    return out;
  }

};
