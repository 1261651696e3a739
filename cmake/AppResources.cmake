# cv_app_resources(TARGET DESCRIPTION): gives a program its application manifest and version
# resource. Both are generated from templates in resources/, versioned by the project's VERSION,
# named by the product's name and its publisher (the setup names them the same way).
# The program's debug information goes into a file beside it (cv_separate_debug).
include(${CMAKE_CURRENT_LIST_DIR}/SeparateDebug.cmake)

set(CV_PRODUCT_NAME "echocaster and echopoint" CACHE INTERNAL "the product's name")
# The oldest Windows the programs run on (7), claimed in their headers: an older Windows refuses to
# start them instead of failing on a missing function. tests/installer/test_imports.py holds every
# imported function to it.
set(CV_WINDOWS_VERSION 6.1 CACHE INTERNAL "the oldest Windows the programs run on")

# cv_windows_version(TARGET): the program's header claims CV_WINDOWS_VERSION.
function(cv_windows_version target)
  string(REPLACE "." ";" parts ${CV_WINDOWS_VERSION})
  list(GET parts 0 major)
  list(GET parts 1 minor)
  if(MINGW)
    target_link_options(${target} PRIVATE -Wl,--major-subsystem-version,${major},--minor-subsystem-version,${minor}
                        -Wl,--major-os-version,${major},--minor-os-version,${minor})
  endif()
endfunction()
set(CV_PUBLISHER "echocaster project" CACHE STRING "the publisher named by the programs, the setup and the Apps entry")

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
  cv_windows_version(${target})
  cv_separate_debug(${target})
endfunction()
