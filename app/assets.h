// Every file the game reads from its asset folder: the screens' pictures and fonts, and the
// title font the game gives the engine as its default (the level select's cells past page 1,
// the ad placeholders). The desktop hosts check each one before they start, so that a broken
// installation ends with one line naming the file instead of a game with holes in it.
#pragma once

namespace game_assets {

// The font of button titles that set none of their own: the application makes it the engine's
// default title font at launch.
inline constexpr const char* kTitleFont = "DejaVuSans.ttf";

enum class Kind { kPicture, kFont };

struct File {
  const char* name;  // a file name in the asset folder
  Kind kind;
};

// Grouped by the screen that first needs them; each file once.
inline constexpr File kFiles[] = {
    // splash
    {"Splash-screen.png", Kind::kPicture},
    {"load.png", Kind::kPicture},
    // home menu and its help picture
    {"homebg.png", Kind::kPicture},
    {"play.png", Kind::kPicture},
    {"rate.png", Kind::kPicture},
    {"more.png", Kind::kPicture},
    {"help_button.png", Kind::kPicture},
    {"exit.png", Kind::kPicture},
    {"help.png", Kind::kPicture},
    {"exit_button.png", Kind::kPicture},
    // level select
    {"levelbg.png", Kind::kPicture},
    {"panel.png", Kind::kPicture},
    {"left.png", Kind::kPicture},
    {"right.png", Kind::kPicture},
    {"unlock.png", Kind::kPicture},
    {"lock.png", Kind::kPicture},
    // play scene
    {"bg.png", Kind::kPicture},
    {"sp.png", Kind::kPicture},
    {"ball.png", Kind::kPicture},
    {"line.png", Kind::kPicture},
    {"back.png", Kind::kPicture},
    {"redbg.png", Kind::kPicture},
    {"greenbg.png", Kind::kPicture},
    // text
    {"MidCaseBlackLine.ttf", Kind::kFont},
    {kTitleFont, Kind::kFont},
};

}  // namespace game_assets
