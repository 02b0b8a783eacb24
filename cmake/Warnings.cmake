# Warnings for every target of ours, and the sanitizer flags when they are asked for.
function(spindora_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(SPINDORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

if(SPINDORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
