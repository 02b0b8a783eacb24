# The desktop host: the command line, the JSON lines and the headless run (spindora_host), and
# the spindora executable. SDL is used here only for the executable's and the player's folders.
add_library(spindora_host STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cli.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless.cpp
)
spindora_target(spindora_host)
target_link_libraries(spindora_host PUBLIC spindora_game spindora_engine_headless SDL2::SDL2)

add_executable(spindora ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
spindora_target(spindora)
target_link_libraries(spindora PRIVATE spindora_host)
if(TARGET spindora_assets)
  add_dependencies(spindora spindora_assets)
endif()
