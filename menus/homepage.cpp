// The home menu's set-up and click handlers.
#include "menus/homepage.h"

#include <string>

#include "app/identifiers.h"
#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "engine/platform/platform.h"
#include "menus/levelpage.h"
#include "menus/store_links.h"

namespace {

// Swell by 1.2 over 0.5 s and back, forever; each button gets an action of its own.
engine::Action* pulse() {
  auto* swell = engine::ScaleBy::create(0.5, 1.2f);
  return engine::RepeatForever::create(engine::Sequence::create({swell, swell->reverse()}));
}

// A failed open is tried once more with the same link; the second result changes nothing.
void open_store_link(const std::string& link) {
  if (!engine::platform::openURL(link)) engine::platform::openURL(link);
}

}  // namespace

bool Homepage::init() {
  if (!Layer::init()) return false;

  auto* background = engine::Sprite::create("homebg.png");
  if (!background) return false;
  background->setPosition(360, 640);
  addChild(background, 0);

  struct Entry {
    engine::Button** member;
    const char* picture;
    engine::Vec2 place;
    void (Homepage::*click)();
    bool pulses;
  };
  const Entry entries[] = {
      {&play_btn, "play.png", {360, 640}, &Homepage::replace_scene, false},
      {&rate_btn, "rate.png", {253, 201}, &Homepage::rate_button, true},
      {&more_btn, "more.png", {472, 1108}, &Homepage::more_button, true},
      {&help_btn, "help_button.png", {220, 1032}, &Homepage::lead_button, true},
      {&exit_btn, "exit.png", {592, 476}, &Homepage::acheive_button, true},
  };
  for (const Entry& e : entries) {
    auto* button = engine::Button::create(e.picture);
    if (!button) return false;
    *e.member = button;
    button->setPosition(e.place);
    addChild(button, 0);
    const auto click = e.click;
    button->addClickEventListener([this, click](engine::Ref*) { (this->*click)(); });
    if (e.pulses) button->runAction(pulse());
  }
  return true;
}

void Homepage::replace_scene() {
  engine::Director::instance().replaceScene(Levelpage::createScene(), engine::Transition::fade(1));
}

void Homepage::rate_button() { open_store_link(game_store_link(app_identifiers())); }

void Homepage::more_button() { open_store_link(developer_store_link(app_identifiers())); }

void Homepage::lead_button() {
  auto* panel = engine::Sprite::create("help.png");
  auto* close = engine::Button::create("exit_button.png");
  // Without its pictures there is no help to show, and no way back from a picture without a
  // close button; the menu stays as it is.
  if (!panel || !close) return;
  help_panel = panel;
  help_panel->setPosition(360, 640);
  help_panel->setScale(0.87f);
  addChild(help_panel, 1);

  close_btn = close;
  close_btn->setPosition(710, 1270);  // in the help picture's own space: it scales with it
  help_panel->addChild(close_btn, 0);
  close_btn->addClickEventListener([this](engine::Ref*) { cross_button(); });

  set_menu_enabled(false);
}

void Homepage::cross_button() {
  if (!help_panel) return;
  // The close button is a child of the picture; the engine holds it until its click returns.
  help_panel->removeFromParent(true);
  help_panel = nullptr;
  close_btn = nullptr;  // went with the picture
  set_menu_enabled(true);
}

void Homepage::acheive_button() { engine::platform::exitProcess(0); }

void Homepage::set_menu_enabled(bool enabled) {
  for (engine::Button* b : {play_btn, rate_btn, more_btn, help_btn, exit_btn}) b->setEnabled(enabled);
}
