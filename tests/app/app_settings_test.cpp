// The app's settings file: what engine::AppConfig reads and what it warns about (a hostile file
// included), and which identifiers load_app_settings puts in force (a store host that could
// change a link's host or path, and empty identifiers, keep their defaults).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

// Writes settings texts into the test's folder and checks two layers that read them. The first
// tests call engine::AppConfig directly and see the raw key and value pairs; the later ones go
// through load_app_settings and see which identifiers are in force afterwards. Both layers report
// trouble as lines in world.logLines(), so the tests compare the number of lines as well as the
// values. The configuration outlasts a single load, and several tests load more than once to show
// that nothing from an earlier file stays behind.
class AppSettingsTest : public AppTest {
 protected:
  // The temporary stream is closed at the end of its statement, so the text is on disk before the
  // path is returned. Binary mode keeps "\r\n", the byte order mark and NUL bytes as given. The
  // path is the same on each call, and a new text replaces the old one.
  std::string write(const std::string& text) {
    const std::string path = (dir() / "spindora.conf").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The fallback "<default>" tells an absent key from one that is present with an empty value,
  // which comes back as "".
  std::string get(const std::string& key) {
    return engine::AppConfig::getInstance().getString(key, "<default>");
  }
  // Goes around load_app_settings, so its checks on values don't apply: an empty banner_unit_id is
  // a plain value here but is refused there.
  static void load(const std::string& path) {
    engine::AppConfig::getInstance().load(path, app_setting_keys());
  }
};

// A byte order mark left on the first line would hide its '#', and that line would then count as a
// fourth bad one, having no '='. The repeated package_id and the empty banner_unit_id are not
// errors and add no warning.
TEST_F(AppSettingsTest, ReadsKeyValueLinesAndWarnsOncePerBadLineNamingFileAndLine) {
  const std::string path = write(
      "\xEF\xBB\xBF"
      "# identifiers for the test build\n"  // 1
      "\n"                                  // 2
      "  store_host = store.example.org  \r\n"
      "developer_name=Spindora Games Ltd\n"  // 4: blanks inside are kept
      "no equals sign here\n"                // 5: bad
      "=value without a key\n"               // 6: bad
      "bad key!=x\n"                         // 7: bad
      "package_id=a=b\n"                     // 8: the value holds '='
      "package_id=com.example.last\n"        // 9: the last one counts
      "banner_unit_id=");                    // 10: empty value, last line without newline
  load(path);

  EXPECT_EQ(get("store_host"), "store.example.org");
  EXPECT_EQ(get("developer_name"), "Spindora Games Ltd");
  EXPECT_EQ(get("package_id"), "com.example.last");
  EXPECT_EQ(get("banner_unit_id"), "");
  EXPECT_EQ(get("no equals sign here"), "<default>");
  EXPECT_EQ(get("bad key!"), "<default>");
  EXPECT_EQ(get("# identifiers for the test build"), "<default>");

  const std::vector<std::string>& log = world.logLines();
  ASSERT_EQ(log.size(), 3u) << "one warning per bad line";
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_NE(log[i].find(path), std::string::npos) << log[i];
    EXPECT_NE(log[i].find("line " + std::to_string(5 + i)), std::string::npos) << log[i];
  }
}

TEST_F(AppSettingsTest, AMissingFileGivesNoValuesSilentlyAndAnUnreadableOneWarns) {
  load(write("package_id=one\n"));
  ASSERT_EQ(get("package_id"), "one");

  load((dir() / "absent.conf").string());
  EXPECT_EQ(get("package_id"), "<default>") << "a load replaces what an earlier one read";
  // Checked before the folder is loaded, so that the single line expected after it can come from
  // nowhere else.
  EXPECT_TRUE(world.logLines().empty());

  load(dir().string());  // a folder, not a file
  EXPECT_EQ(world.logLines().size(), 1u);

  load(write("package_id=two\n"));
  // The file still holds package_id=two; reset() drops the values in memory, so the key reads as
  // absent.
  engine::AppConfig::getInstance().reset();
  EXPECT_EQ(get("package_id"), "<default>");
}

// A hostile file costs a handful of short warning lines at most, and what it holds beyond the
// good lines gets in nowhere.
TEST_F(AppSettingsTest, AHostileFileGetsAHandfulOfShortWarnings) {
  // A default-constructed AppIdentifiers holds the built-in values, so the expectations follow
  // them if they change.
  const AppIdentifiers defaults;
  std::string junk;
  // 5000 bad lines: the first five are named singly and the sixth warning sums up the other 5000 -
  // 5 = 4995. The good line after them, number 5001, must still be read.
  for (int i = 0; i < 5000; ++i) junk += "junk line\n";
  // The size of `lines` is also the exact number of warnings expected. `text` is a std::string
  // because a C string would end at the NUL byte of one case.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::vector<std::string>> lines;  // the parts each warning line holds, in order
    std::string store_host, package_id, developer_name;
  };
  // The first text exceeds 65536 bytes, so even its good package_id line is dropped. The last one
  // stays below that limit: the file is read, and its value of 60000 letters plus '/' = 60001
  // bytes is refused for the slash. An unknown key is reported once, at its first line, though
  // "colour" appears twice.
  const Case cases[] = {
      {"a file above the size limit", "package_id=org.big\nstore_host=" + std::string(70000, 'x'),
       {{"larger than 65536 bytes", "using the defaults"}}, defaults.store_host,
       defaults.package_id, defaults.developer_name},
      {"thousands of bad lines", junk + "package_id=org.kept\n",
       {{"line 1 has no '='"}, {"line 2 "}, {"line 3 "}, {"line 4 "}, {"line 5 has no '='"},
        {"4995 more bad lines"}},
       defaults.store_host, "org.kept", defaults.developer_name},
      {"a NUL byte", std::string("package_id=org.a") + '\0' + "evil\ndeveloper_name=Kept\n",
       {{"line 1 has a NUL byte"}}, defaults.store_host, defaults.package_id, "Kept"},
      {"unknown keys", "colour=red\nstore_host=ok.example\ncolour=blue\n storehost = typo\n",
       {{"line 1 has the unknown key \"colour\""}, {"line 4 has the unknown key \"storehost\""}},
       "ok.example", defaults.package_id, defaults.developer_name},
      {"a long refused value", "store_host=" + std::string(60000, 'h') + "/\n",
       {{"store_host \"hhhh", "...\" (60001 bytes) refused", "keeping \"" + defaults.store_host}},
       defaults.store_host, defaults.package_id, defaults.developer_name},
  };
  for (const Case& c : cases) {
    world.clearLog();
    const std::string path = write(c.text);
    load_app_settings(path);
    const std::vector<std::string>& log = world.logLines();
    // Must stop the test on a mismatch, because the loop below indexes c.lines by the log's
    // position.
    ASSERT_EQ(log.size(), c.lines.size()) << c.name;
    for (std::size_t i = 0; i < log.size(); ++i) {
      for (const std::string& part : c.lines[i]) {
        EXPECT_NE(log[i].find(part), std::string::npos) << c.name << ": no " << part << " in "
                                                        << log[i].substr(0, 300);
      }
      // Allows 160 characters besides the path, so a warning has to shorten the 60001-byte value
      // it quotes.
      EXPECT_LE(log[i].size(), path.size() + 160) << c.name << ": " << log[i].substr(0, 300);
    }
    EXPECT_EQ(app_identifiers().store_host, c.store_host) << c.name;
    EXPECT_EQ(app_identifiers().package_id, c.package_id) << c.name;
    EXPECT_EQ(app_identifiers().developer_name, c.developer_name) << c.name;
  }
}

TEST_F(AppSettingsTest, EveryIdentifierComesFromTheFileAndMissingOnesKeepTheirDefaults) {
  load_app_settings(write(
      "ad_application_id=ca-app-pub-1111111111111111~2222222222\n"
      "banner_unit_id=ca-app-pub-1111111111111111/3333333333\n"
      "interstitial_unit_id=ca-app-pub-1111111111111111/4444444444\n"
      "store_host=store.example.org\n"
      "package_id=org.example.wheel\n"
      "developer_name=Wheel Works\n"));
  const AppIdentifiers& ids = app_identifiers();
  EXPECT_EQ(ids.ad_application_id, "ca-app-pub-1111111111111111~2222222222");
  EXPECT_EQ(ids.banner_unit_id, "ca-app-pub-1111111111111111/3333333333");
  EXPECT_EQ(ids.interstitial_unit_id, "ca-app-pub-1111111111111111/4444444444");
  EXPECT_EQ(ids.store_host, "store.example.org");
  EXPECT_EQ(ids.package_id, "org.example.wheel");
  EXPECT_EQ(ids.developer_name, "Wheel Works");
  EXPECT_TRUE(world.logLines().empty());

  // Loading an absent file after a full one puts the defaults back; the identifiers read above
  // must not linger.
  load_app_settings((dir() / "absent.conf").string());
  const AppIdentifiers defaults;
  EXPECT_EQ(app_identifiers().store_host, defaults.store_host);
  EXPECT_EQ(app_identifiers().developer_name, defaults.developer_name);
  EXPECT_EQ(app_identifiers().ad_application_id, defaults.ad_application_id);
  EXPECT_TRUE(world.logLines().empty());
}

TEST_F(AppSettingsTest, AStoreHostMustBeAPlainHostName) {
  // The blank in "evil example" survives parsing, as blanks inside a value do, so it is the host
  // check that refuses it. "%65" is the URL escape for 'e', which would let a host be spelled in
  // disguise.
  const std::pair<const char*, bool> cases[] = {
      {"store.example.org", true},
      {"a-b.example", true},
      {"localhost", true},
      {"evil.example/phish", false},  // would add to the path
      {"evil.example?id=x", false},   // would start the query early
      {"evil.example#", false},
      {"user@evil.example", false},  // would make the real host a user name
      {"evil.example:8080", false},
      {"evil example", false},
      {"%65vil.example", false},
  };
  for (const auto& [host, accepted] : cases) {
    world.clearLog();
    load_app_settings(write(std::string("store_host=") + host + "\n"));
    // A refused host falls back to the default, not to the host accepted in an earlier round.
    EXPECT_EQ(app_identifiers().store_host, accepted ? host : AppIdentifiers{}.store_host)
        << "store_host=" << host;
    EXPECT_EQ(world.logLines().size(), accepted ? 0u : 1u) << "store_host=" << host;
  }
}

TEST_F(AppSettingsTest, EmptyIdentifiersAreRefusedWithOneWarningEach) {
  // The two blanks after banner_unit_id= are trimmed, so it counts as empty too. A key that is
  // missing keeps its default silently, while an empty one costs a warning: six keys, six lines.
  load_app_settings(write("ad_application_id=\nbanner_unit_id=  \ninterstitial_unit_id=\n"
                          "store_host=\npackage_id=\ndeveloper_name=\n"));
  const AppIdentifiers defaults;
  const AppIdentifiers& ids = app_identifiers();
  EXPECT_EQ(ids.ad_application_id, defaults.ad_application_id);
  EXPECT_EQ(ids.banner_unit_id, defaults.banner_unit_id);
  EXPECT_EQ(ids.interstitial_unit_id, defaults.interstitial_unit_id);
  EXPECT_EQ(ids.store_host, defaults.store_host);
  EXPECT_EQ(ids.package_id, defaults.package_id);
  EXPECT_EQ(ids.developer_name, defaults.developer_name);
  EXPECT_EQ(world.logLines().size(), 6u);
}

}  // namespace
