# The game's own code: app shell, menus, play scene and level catalogue.
include(levels/levels.cmake OPTIONAL)
if(TARGET spindora_ads AND TARGET spindora_levels_data AND EXISTS ${CMAKE_SOURCE_DIR}/engine/settings/settings.cpp)
  add_library(spindora_game STATIC
    app/ad_parent.cpp
    app/game_app.cpp
    app/identifiers.cpp
    app/main.cpp
    gameplay/gameplay.cpp
    levels/set_rotation.cpp
    menus/homepage.cpp
    menus/levelpage.cpp
    menus/splash.cpp
    menus/store_links.cpp
  )
  spindora_target(spindora_game)
  target_link_libraries(spindora_game PUBLIC spindora_engine spindora_ads spindora_levels_data)
endif()

# The desktop host and the spindora executable.
if(TARGET spindora_game)
  include(desktop/desktop.cmake OPTIONAL)
endif()
