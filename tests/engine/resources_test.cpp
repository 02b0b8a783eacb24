// Sprites, labels and buttons sized from real files by the headless backend: image sizes read
// from the PNGs, texture swaps, text measured with the TrueType font, the refusals (with a log
// line naming the file) of files that cannot be read, and the default button-title font.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

using engine::Button;
using engine::Label;
using engine::Size;
using engine::Sprite;

// The font file, given by the build.
constexpr const char* kFont = SPINDORA_TEST_FONT;

class ResourcesTest : public EngineTest {
 protected:
  // The one log line there should be, or a note that there is not exactly one.
  std::string onlyLogLine() const {
    if (log_.size() == 1) return log_[0];
    return "(" + std::to_string(log_.size()) + " log lines)";
  }
};

std::string str(Size s) { return std::to_string(s.width) + " x " + std::to_string(s.height); }

TEST_F(ResourcesTest, SpritesAndButtonsTakeTheSizeOfTheirImage) {
  Sprite* box = Sprite::create(kBox40);
  ASSERT_NE(box, nullptr) << onlyLogLine();
  EXPECT_EQ(box->getContentSize(), (Size{40, 40})) << str(box->getContentSize());
  EXPECT_EQ(box->getTextureName(), kBox40);

  EXPECT_TRUE(box->setTexture(kBar30x17));
  EXPECT_EQ(box->getTextureName(), kBar30x17);
  EXPECT_EQ(box->getContentSize(), (Size{30, 17})) << str(box->getContentSize());

  Button* line = Button::create(kLine4x260);
  ASSERT_NE(line, nullptr) << onlyLogLine();
  EXPECT_EQ(line->getContentSize(), (Size{4, 260})) << str(line->getContentSize());
  EXPECT_EQ(line->getImageName(), kLine4x260);
  EXPECT_TRUE(log_.empty()) << onlyLogLine();
}

// The engine names no font of its own: a button takes the default the application set when it
// was made, keeps it when the default changes, and the director's reset clears the default.
TEST_F(ResourcesTest, ButtonsTakeTheDefaultTitleFontSetWhenTheyAreMade) {
  Button* before = Button::create(kBox40);
  ASSERT_NE(before, nullptr) << onlyLogLine();
  EXPECT_EQ(before->getTitleFontName(), "");

  Button::setDefaultTitleFont("first.ttf");
  Button* first = Button::create(kBox40);
  Button::setDefaultTitleFont("second.ttf");
  Button* second = Button::create(kBox40);
  EXPECT_EQ(first->getTitleFontName(), "first.ttf");
  EXPECT_EQ(second->getTitleFontName(), "second.ttf");
  EXPECT_EQ(second->getTitleFontSize(), Button::kDefaultTitleSize);

  engine::Director::instance().reset();
  EXPECT_EQ(Button::getDefaultTitleFont(), "");
}

TEST_F(ResourcesTest, AFileThatCannotBeReadGivesNullAndOneLineNamingIt) {
  struct Case {
    const char* what;
    std::function<bool()> make;  // true when the call refused
    const char* file;
  };
  const Case cases[] = {
      {"sprite", [] { return Sprite::create("missing-sprite.png") == nullptr; },
       "missing-sprite.png"},
      {"button", [] { return Button::create("missing-button.png") == nullptr; },
       "missing-button.png"},
      {"label", [] { return Label::createWithTTF("1", "missing-font.ttf", 20) == nullptr; },
       "missing-font.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    EXPECT_TRUE(c.make());
    EXPECT_NE(onlyLogLine().find(std::string("\"") + c.file + "\""), std::string::npos)
        << onlyLogLine();
  }

  // A texture swap to a missing file changes nothing.
  Sprite* box = Sprite::create(kBox40);
  ASSERT_NE(box, nullptr);
  log_.clear();
  EXPECT_FALSE(box->setTexture("missing-texture.png"));
  EXPECT_EQ(box->getTextureName(), kBox40);
  EXPECT_EQ(box->getContentSize(), (Size{40, 40}));
  EXPECT_NE(onlyLogLine().find("\"missing-texture.png\""), std::string::npos) << onlyLogLine();
}

TEST_F(ResourcesTest, LabelsAreMeasuredAndGrowWithTheirText) {
  Label* label = Label::createWithTTF("1", kFont, 40);
  ASSERT_NE(label, nullptr) << onlyLogLine();
  const Size one = label->getContentSize();
  EXPECT_GT(one.width, 0) << str(one);
  EXPECT_GT(one.height, 0) << str(one);

  label->setString("150");
  const Size three = label->getContentSize();
  EXPECT_GT(three.width, 2 * one.width) << "\"1\" " << str(one) << ", \"150\" " << str(three);
  EXPECT_EQ(three.height, one.height);
  EXPECT_EQ(label->getString(), "150");

  Label* bigger = Label::createWithTTF("150", kFont, 80);
  ASSERT_NE(bigger, nullptr);
  EXPECT_GT(bigger->getContentSize().width, 1.5f * three.width) << str(bigger->getContentSize());
  EXPECT_GT(bigger->getContentSize().height, 1.5f * three.height) << str(bigger->getContentSize());

  label->setString("");
  EXPECT_EQ(label->getContentSize().width, 0);
  EXPECT_EQ(label->getContentSize().height, one.height) << "an empty label keeps its line height";
}

}  // namespace
}  // namespace enginetest
