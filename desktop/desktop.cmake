# The desktop host: the command line, the JSON lines, the headless run and the window
# (spindora_host), and the spindora executable. The window draws through the engine's SDL
# backend; SDL itself is used here for the window, its events and the program's folders.
add_library(spindora_host STATIC
  ${CMAKE_CURRENT_LIST_DIR}/assets_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
)
spindora_target(spindora_host)
target_link_libraries(spindora_host PUBLIC spindora_game spindora_engine_sdl SDL2::SDL2)

add_executable(spindora ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
spindora_target(spindora)
target_link_libraries(spindora PRIVATE spindora_host)
if(TARGET spindora_assets)
  add_dependencies(spindora spindora_assets)
endif()
