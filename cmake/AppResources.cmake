# cv_app_resources(TARGET DESCRIPTION): gives a program its application manifest and version
# resource. Both are generated from templates in resources/, versioned by the project's VERSION.
# The program's debug information goes into a file beside it (cv_separate_debug).
include(${CMAKE_CURRENT_LIST_DIR}/SeparateDebug.cmake)

function(cv_app_resources target description)
  set(CV_APP_NAME ${target})
  set(CV_APP_FILE ${target}${CMAKE_EXECUTABLE_SUFFIX})
  set(CV_APP_DESCRIPTION "${description}")
  set(CV_APP_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/resources/app.manifest.in ${CV_APP_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/resources/app.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.app.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.app.rc)
  if(MSVC)
    target_link_options(${target} PRIVATE /MANIFEST:NO)  # the resource carries it
  endif()
  cv_separate_debug(${target})
endfunction()
