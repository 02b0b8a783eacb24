// The JSON lines: string escaping, compact numbers, objects, and the dump of a scene tree with
// every kind of node, in tree order with draw-ordered children.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "desktop/json.h"
#include "engine/actions/action.h"
#include "engine/backends/headless/file_resources.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"

namespace {

using desktop::json::Object;

TEST(Json, StringsAreEscaped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Loading a banner.", R"("Loading a banner.")"},
      {"", R"("")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {"line\nnext\ttab\r", R"("line\u000anext\u0009tab\u000d")"},
      {std::string("nul\0end", 7), R"("nul\u0000end")"},
      {"\x01\x1f", R"("\u0001\u001f")"},
      // DEL and well-formed UTF-8 pass through as they are, up to the last code point.
      {"\x7f", "\"\x7f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2 \xf4\x8f\xbf\xbf",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2 \xf4\x8f\xbf\xbf\""},
      // Every other byte becomes U+FFFD, one for each, so the line stays valid UTF-8.
      {"caf\xc3\xa9 \xff", "\"caf\xc3\xa9 \xef\xbf\xbd\""},
      {"\x80 stray", "\"\xef\xbf\xbd stray\""},
      {"\xc0\xaf overlong", "\"\xef\xbf\xbd\xef\xbf\xbd overlong\""},
      {"\xe0\x80\xaf overlong", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd overlong\""},
      {"\xed\xa0\x80 surrogate", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd surrogate\""},
      {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"cut \xe2\x82", "\"cut \xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xe2\x82\"", "\"\xef\xbf\xbd\xef\xbf\xbd\\\"\""},  // a quote ends no sequence
  };
  for (const auto& [in, want] : cases) {
    std::string out;
    desktop::json::append_string(out, in);
    EXPECT_EQ(out, want) << "escaping \"" << in << "\"";
  }
}

TEST(Json, NumbersAreCompact) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "0"},
      {-0.0, "0"},
      {-0.00004, "0"},
      {1, "1"},
      {-1, "-1"},
      {110, "110"},
      {0.5, "0.5"},
      {-3.25, "-3.25"},
      {1.0 / 3, "0.3333"},
      {2.0 / 3, "0.6667"},
      {19.047619, "19.0476"},
      {0.99999, "1"},
      {0.1f, "0.1"},  // a float's binary tail does not show
      {30 * (1.0 / 60) - 1e-15, "0.5"},
      {4.216666666, "4.2167"},
      {123456.78901, "123456.789"},
      {1e6, "1000000"},
      {1e20, "100000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [v, want] : cases) EXPECT_EQ(desktop::json::number(v), want) << "v=" << v;
  // The widest double still fits.
  const std::string max = desktop::json::number(std::numeric_limits<double>::max());
  EXPECT_EQ(max.size(), 309u) << max;
  EXPECT_EQ(max.substr(0, 6), "179769") << max;
}

TEST(Json, ObjectKeepsFieldOrder) {
  Object o;
  o.num("t", 0.5).str("event", "log").integer("status", -1).boolean("on", true).boolean("off", false);
  o.raw("nodes", "[1,2]").str("k\"ey", "v");
  EXPECT_EQ(o.text(),
            R"({"t":0.5,"event":"log","status":-1,"on":true,"off":false,"nodes":[1,2],"k\"ey":"v"})");
  EXPECT_EQ(Object().text(), "{}");
}

class SceneDump : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::resetProcessState();
    engine::FileResources::install();
    engine::setAssetDirectory(std::string(SPINDORA_TEST_ASSETS) + "/");
  }
  void TearDown() override { engine::resetProcessState(); }
};

// One of each kind. Children are added out of draw order, and a grandchild sits on a scaled
// sprite, so the dump must sort siblings, walk depth-first and convert through the parent.
TEST_F(SceneDump, NodesInTreeOrderWithEveryField) {
  using namespace engine;
  RefPtr<Scene> scene = Scene::create();
  Node* plain = Node::create();
  plain->setPosition(5, 6);
  scene->addChild(plain, 5);
  Layer* layer = Layer::create();
  scene->addChild(layer, 0);

  Sprite* sprite = Sprite::create("ball.png");  // 40 x 40
  ASSERT_NE(sprite, nullptr) << "ball.png not found in " << SPINDORA_TEST_ASSETS;
  sprite->setPosition(100, 200);
  sprite->setScale(2);
  sprite->setColor({10, 20, 30});
  layer->addChild(sprite, 2, 7);
  sprite->runAction(RotateBy::create(1, 90));
  Sprite* pin = Sprite::create("ball.png");
  pin->setPosition(10, 10);
  pin->setRotation(450);
  pin->setVisible(false);
  sprite->addChild(pin);

  Label* label = Label::createWithTTF("say \"hi\"", "DejaVuSans.ttf", 20);
  ASSERT_NE(label, nullptr);
  label->setPosition(1.5f, 2.25f);
  layer->addChild(label, -1);
  Button::setDefaultTitleFont("DejaVuSans.ttf");  // cleared by the director's reset
  Button* button = Button::create("ball.png");
  button->setTitleText("Go");
  button->setEnabled(false);
  button->setPosition(360, 640);
  layer->addChild(button, 0);

  const std::vector<std::string> want = {
      R"({"id":1,"parent":0,"kind":"layer","x":0,"y":0,"world_x":0,"world_y":0,"rotation":0,)"
      R"("scale":1,"z":0,"color":[255,255,255],"visible":true,"tag":-1,"actions":0})",
      R"({"id":2,"parent":1,"kind":"label","text":"say \"hi\"","x":1.5,"y":2.25,"world_x":1.5,)"
      R"("world_y":2.25,"rotation":0,"scale":1,"z":-1,"color":[255,255,255],"visible":true,)"
      R"("tag":-1,"font":"DejaVuSans.ttf","size":20,"actions":0})",
      R"({"id":3,"parent":1,"kind":"button","image":"ball.png","text":"Go","x":360,"y":640,)"
      R"("world_x":360,"world_y":640,"rotation":0,"scale":1,"z":0,"color":[255,255,255],)"
      R"("visible":true,"tag":-1,"enabled":false,"font":"DejaVuSans.ttf","size":14,"actions":0})",
      R"({"id":4,"parent":1,"kind":"sprite","image":"ball.png","x":100,"y":200,"world_x":100,)"
      R"("world_y":200,"rotation":0,"scale":2,"z":2,"color":[10,20,30],"visible":true,"tag":7,)"
      R"("actions":1})",
      // The sprite's lower-left corner is at (60, 160); (10, 10) in its space is 20 further.
      R"({"id":5,"parent":4,"kind":"sprite","image":"ball.png","x":10,"y":10,"world_x":80,)"
      R"("world_y":180,"rotation":450,"scale":1,"z":0,"color":[255,255,255],"visible":false,)"
      R"("tag":-1,"actions":0})",
      R"({"id":6,"parent":0,"kind":"node","x":5,"y":6,"world_x":5,"world_y":6,"rotation":0,)"
      R"("scale":1,"z":5,"color":[255,255,255],"visible":true,"tag":-1,"actions":0})",
  };
  std::string joined = "[";
  for (const auto& node : want) joined += (joined.size() > 1 ? "," : "") + node;
  joined += "]";
  EXPECT_EQ(desktop::json::dump_nodes(scene.get()), joined);
}

TEST_F(SceneDump, NoSceneIsAnEmptyList) {
  using namespace engine;
  EXPECT_EQ(desktop::json::dump_nodes(nullptr), "[]");
  RefPtr<Scene> scene = Scene::create();
  EXPECT_EQ(desktop::json::dump_nodes(scene.get()), "[]");
}

// Hours of turning give millions of degrees; the dump shows the rotation the node keeps, not a
// single-precision copy (2345117.25 and -35639828 here).
TEST_F(SceneDump, RotationIsPrintedAsTheNodeKeepsIt) {
  using namespace engine;
  const struct {
    double rotation;
    const char* printed;
  } cases[] = {{2345117.142857143, R"("rotation":2345117.1429,)"},
               {-35639829.0, R"("rotation":-35639829,)"}};
  for (const auto& c : cases) {
    RefPtr<Scene> scene = Scene::create();
    Node* node = Node::create();
    node->setPreciseRotation(c.rotation);
    scene->addChild(node);
    const std::string dump = desktop::json::dump_nodes(scene.get());
    EXPECT_NE(dump.find(c.printed), std::string::npos) << "want " << c.printed << " in " << dump;
  }
}

}  // namespace
