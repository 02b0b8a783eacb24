# Warnings for every target of ours, and the sanitizer flags when they are asked for. Third-party
# headers (SDL2, GoogleTest, Google Benchmark) come from imported targets, whose include folders
# CMake passes as system folders, so their own warnings do not count against ours.
function(spindora_target target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast)
  if(SPINDORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

if(SPINDORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
