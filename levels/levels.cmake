# The level catalogue's data: the table of all levels and its parser.
add_library(spindora_levels_data STATIC ${CMAKE_CURRENT_LIST_DIR}/level_table.cpp)
spindora_target(spindora_levels_data)
target_link_libraries(spindora_levels_data PUBLIC spindora_engine)
