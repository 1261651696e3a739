# cv_separate_debug(TARGET): after each link the executable's debug information moves into
# TARGET.exe.debug beside it; the executable keeps no debug sections and no symbols, only the
# name and checksum of its debug file (.gnu_debuglink), where gdb and addr2line find them to
# read a crash address. Nothing to do for MSVC, whose symbols go to a .pdb anyway.
function(cv_separate_debug target)
  if(MSVC OR NOT CMAKE_OBJCOPY)
    return()
  endif()
  set(file $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${file} ${file}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all ${file}
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${file}.debug ${file}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
