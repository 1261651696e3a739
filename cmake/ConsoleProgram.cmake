# cv_console_program(TARGET): a Windows console program whose entry point is wmain (wide
# arguments); MinGW needs -municode for it, MSVC finds it by itself.
function(cv_console_program target)
  if(MINGW)
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()
