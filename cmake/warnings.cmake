# One place for the project's warning flags.
function(demo_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion -Wnon-virtual-dtor)
  if(DEMO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
