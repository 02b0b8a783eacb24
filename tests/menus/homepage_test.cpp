// The home menu: its buttons and pulses, play to the level select, the help panel and its close
// button, the store links (percent-encoded, tried twice when the platform fails), and exit.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "menus/homepage.h"
#include "menus/store_links.h"

namespace {

// The fixture tests run the home scene in the headless world, tap design-space points and read
// back widget state, scene requests or recorded platform calls. This table drives both sides:
// tapButton takes its tap point from it, and the layout test compares the real buttons with it.
// open() has to run before any tap, and tests that loop over cases install their opener and
// identifiers after each world.reset().
struct ButtonRow {
  const char* image;
  engine::Vec2 place;
  bool pulses;
};
// Row order is part of the contract: menuButtons() returns the members in the same order, so index
// 2 here is more.png and index 2 there is more_btn.
const ButtonRow kButtons[] = {
    {"play.png", {360, 640}, false},
    {"rate.png", {253, 201}, true},
    {"more.png", {472, 1108}, true},
    {"help_button.png", {220, 1032}, true},
    {"exit.png", {592, 476}, true},
};

// The close button's world place: (710, 1270) in the help picture (720 x 1280, centred at
// (360, 640), scale 0.87).
const engine::Vec2 kClose{360 + (710 - 360) * 0.87f, 640 + (1270 - 640) * 0.87f};

class HomepageTest : public MenuTest {
 protected:
  // One frame has already passed when this returns, so times given to until() include it.
  Homepage* open() {
    world.run(Homepage::createScene());
    world.step();
    return layer<Homepage>();
  }
  // The tap goes to the button's place on the screen, not to the widget, so whatever covers that
  // spot receives it, as the help tests need. An image missing from the table taps nothing and
  // only lets a frame pass.
  void tapButton(const char* image) {
    for (const ButtonRow& row : kButtons) {
      if (std::string(row.image) == image) world.tap(row.place.x, row.place.y);
    }
    world.step();
  }
  // Installs an opener that records every link and answers `result`.
  void recordLinks(bool result) {
    // `result` is captured by copy because the parameter ends with this call, while the opener
    // runs later. `this` gives access to `links`.
    engine::platform::setUrlOpener([this, result](const std::string& url) {
      links.push_back(url);
      return result;
    });
  }
  std::vector<engine::Button*> menuButtons(Homepage* home) const {
    return {home->play_btn, home->rate_btn, home->more_btn, home->help_btn, home->exit_btn};
  }
  // Grows with each opener call and is not emptied by world.reset(), so looping tests clear it
  // themselves.
  std::vector<std::string> links;
};

TEST_F(HomepageTest, FiveButtonsInPlaceAndFourOfThemPulseOnceASecond) {
  Homepage* home = open();
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->help_panel, nullptr);
  ASSERT_EQ(world.findByImage("homebg.png").size(), 1u);
  const std::vector<engine::Button*> members = menuButtons(home);
  for (std::size_t i = 0; i < members.size(); ++i) {
    const ButtonRow& row = kButtons[i];
    ASSERT_NE(members[i], nullptr) << row.image;
    EXPECT_EQ(members[i]->getImageName(), row.image);
    EXPECT_EQ(members[i]->getPosition(), row.place) << row.image;
    EXPECT_EQ(members[i]->getParent(), home) << row.image;
    EXPECT_EQ(members[i]->getLocalZOrder(), 0) << row.image;
    EXPECT_TRUE(members[i]->getTitleText().empty()) << row.image;
    EXPECT_TRUE(members[i]->isEnabled()) << row.image;
    // A pulse counts as one running action for as long as it repeats; play.png has none.
    EXPECT_EQ(members[i]->getNumberOfRunningActions(), row.pulses ? 1 : 0) << row.image;
  }
  // Opened at 0 and stepped once: swollen at 0.5 s, back at 1 s, swollen again at 1.5 s.
  for (const auto& [t, expected] : {std::pair{0.5, 1.2f}, {1.0, 1.0f}, {1.5, 1.2f}, {10.0, 1.0f}}) {
    // The 10 s sample comes after ten full swells, so a pulse that stopped early or drifted would
    // miss the 1e-4 tolerance.
    until(t);
    for (std::size_t i = 0; i < members.size(); ++i) {
      const float want = kButtons[i].pulses ? expected : 1.0f;
      EXPECT_NEAR(members[i]->getScale(), want, 1e-4) << kButtons[i].image << " at " << t << " s";
    }
  }
}

TEST_F(HomepageTest, PlayOpensTheLevelSelectAndTheBackKeyDoesNothing) {
  open();
  world.key(engine::kKeyBack);
  world.step();
  EXPECT_TRUE(requestsAfterFirst().empty());
  tapButton("play.png");
  // The fixture drops the first request, the home scene itself, so an exact match also proves that
  // the back key queued nothing.
  EXPECT_EQ(requestsAfterFirst(), std::vector<std::string>{"Levelpage fade 1"});
}

TEST_F(HomepageTest, HelpCloseAndHelpAgainBuildANewPanelAndDisableTheMenuEachTime) {
  Homepage* home = open();
  // The second round shows that closing restored everything: a stale panel pointer or a button
  // left disabled would fail only here.
  for (int round = 1; round <= 2; ++round) {
    tapButton("help_button.png");
    ASSERT_NE(home->help_panel, nullptr) << "round " << round;
    EXPECT_EQ(world.findByImage("help.png").size(), 1u) << "round " << round;
    EXPECT_EQ(world.findByImage("exit_button.png").size(), 1u) << "round " << round;
    EXPECT_EQ(home->help_panel->getParent(), home);
    EXPECT_EQ(home->help_panel->getPosition(), engine::Vec2(360, 640));
    EXPECT_FLOAT_EQ(home->help_panel->getScale(), 0.87f);
    EXPECT_EQ(home->help_panel->getLocalZOrder(), 1);
    ASSERT_NE(home->close_btn, nullptr);
    EXPECT_EQ(home->close_btn->getParent(), home->help_panel);
    // This position is local to the help picture, the button's parent, whereas kClose is the same
    // point on the screen.
    EXPECT_EQ(home->close_btn->getPosition(), engine::Vec2(710, 1270));
    for (engine::Button* b : menuButtons(home)) {
      EXPECT_FALSE(b->isEnabled()) << b->getImageName() << " in round " << round;
      if (b != home->play_btn) {
        EXPECT_EQ(b->getNumberOfRunningActions(), 1) << b->getImageName() << ": pulses go on";
      }
    }

    // With the 0.87 scale the tap lands at (360 + 304.5, 640 + 548.1) = (664.5, 1188.1).
    world.tap(kClose.x, kClose.y);
    world.step();
    EXPECT_EQ(home->help_panel, nullptr) << "round " << round;
    EXPECT_TRUE(world.findByImage("help.png").empty()) << "round " << round;
    EXPECT_TRUE(world.findByImage("exit_button.png").empty()) << "round " << round;
    for (engine::Button* b : menuButtons(home)) EXPECT_TRUE(b->isEnabled()) << b->getImageName();
  }
  EXPECT_TRUE(requestsAfterFirst().empty());
}

TEST_F(HomepageTest, WhileHelpIsShownOnlyTheCloseButtonAnswers) {
  Homepage* home = open();
  recordLinks(true);
  std::vector<int> exits;
  engine::platform::setExitHandler([&](int status) { exits.push_back(status); });
  tapButton("help_button.png");
  // Kept for comparison after the taps: an unchanged pointer rules out a replaced panel, and the
  // image count rules out a second one beside it.
  engine::Sprite* panel = home->help_panel;
  for (const ButtonRow& row : kButtons) tapButton(row.image);
  EXPECT_TRUE(requestsAfterFirst().empty());
  EXPECT_TRUE(links.empty());
  EXPECT_TRUE(exits.empty());
  EXPECT_EQ(home->help_panel, panel) << "the help button must not open a second picture";
  EXPECT_EQ(world.findByImage("help.png").size(), 1u);
}

struct OpenCase {
  const char* button;
  bool opener_result;
  std::size_t attempts;
};

TEST_F(HomepageTest, AStoreLinkThatCannotBeOpenedIsTriedExactlyOnceMore) {
  const OpenCase cases[] = {
      {"rate.png", false, 2},
      {"rate.png", true, 1},
      {"more.png", false, 2},
      {"more.png", true, 1},
  };
  for (const OpenCase& c : cases) {
    world.reset();
    links.clear();
    recordLinks(c.opener_result);
    open();
    tapButton(c.button);
    // Both attempts fall within the tap's own frame, since no further frame has run yet.
    ASSERT_EQ(links.size(), c.attempts) << c.button << " with an opener answering " << c.opener_result;
    for (const std::string& link : links) EXPECT_EQ(link, links[0]) << "the same link each time";
    // Sixty frames make one second, enough to expose a retry put off to a later frame.
    world.step(60);
    EXPECT_EQ(links.size(), c.attempts) << "nothing retries later";
  }
}

TEST_F(HomepageTest, StoreLinksCarryTheSettingsPercentEncoded) {
  struct LinkCase {
    AppIdentifiers ids;
    const char* rate;
    const char* more;
  };
  AppIdentifiers defaults;
  AppIdentifiers blanks;
  blanks.developer_name = "Spindora Games Ltd";
  AppIdentifiers specials;
  specials.store_host = "store.example.org";
  // '&' and '=' would start a new query parameter if left alone; encoded as %26 and %3D they stay
  // inside the id value.
  specials.package_id = "org.example.game&x=1";
  specials.developer_name = "A&B #1";
  const LinkCase cases[] = {
      {defaults, "https://play.google.com/store/apps/details?id=com.example.spindora&hl=en",
       "https://play.google.com/store/apps/developer?id=Spindora%20Games&hl=en"},
      {blanks, "https://play.google.com/store/apps/details?id=com.example.spindora&hl=en",
       "https://play.google.com/store/apps/developer?id=Spindora%20Games%20Ltd&hl=en"},
      {specials, "https://store.example.org/store/apps/details?id=org.example.game%26x%3D1&hl=en",
       "https://store.example.org/store/apps/developer?id=A%26B%20%231&hl=en"},
  };
  for (const LinkCase& c : cases) {
    world.reset();
    links.clear();
    set_app_identifiers(c.ids);
    recordLinks(true);
    open();
    tapButton("rate.png");
    tapButton("more.png");
    // The opener answers true, so each tap adds one link and the list is exactly rate, then more.
    EXPECT_EQ(links, (std::vector<std::string>{c.rate, c.more}))
        << "package \"" << c.ids.package_id << "\", account \"" << c.ids.developer_name << "\"";
  }
}

TEST_F(HomepageTest, AStoreHostSettingThatCouldChangeTheLinkKeepsTheDefaultHost) {
  const std::string conf = (dir() / "spindora.conf").string();
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // load_app_settings reads it.
  std::ofstream(conf) << "store_host=evil.example/phish?x=\n";
  load_app_settings(conf);
  recordLinks(true);
  open();
  tapButton("rate.png");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], "https://play.google.com/store/apps/details?id=com.example.spindora&hl=en");
}

TEST(PercentEncodeTest, KeepsUnreservedCharactersAndEncodesEveryOtherByte) {
  // A space becomes %20, not '+', and '%' itself becomes %25, so encoding a string twice changes
  // it again. The bytes of "é" are negative where char is signed, so the hex digits must come from
  // the unsigned value; 0x01 keeps its leading zero.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"&", "%26"},
      {"#", "%23"},
      {"=+?/%", "%3D%2B%3F%2F%25"},
      {"\xC3\xA9", "%C3%A9"},  // "é" in UTF-8: bytes above 0x7F, two hex digits each
      {"\x01\x7F", "%01%7F"},
  };
  for (const auto& [in, want] : cases) {
    EXPECT_EQ(percent_encode(in), want) << "input \"" << in << "\"";
  }
}

TEST_F(HomepageTest, ExitEndsTheProcessWithStatusZeroAtOnce) {
  std::vector<int> exits;
  // The handler records the status instead of ending the test process. It refers to a local
  // vector, so it must not be called after this test returns.
  engine::platform::setExitHandler([&](int status) { exits.push_back(status); });
  open();
  tapButton("exit.png");
  EXPECT_EQ(exits, std::vector<int>{0});
  EXPECT_TRUE(requestsAfterFirst().empty()) << "no transition runs first";
}

}  // namespace
