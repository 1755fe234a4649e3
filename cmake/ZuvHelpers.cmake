# Globbed sources change without a CMake edit. In an existing build tree the
# moc step would not notice a new Q_OBJECT header, so when the list of sources
# differs from the last configure its timestamp is dropped and moc reruns.
function(zuv_autogen_follows_sources target sources)
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  set(_old "")
  if(EXISTS "${_list}")
    file(READ "${_list}" _old)
  endif()
  if(NOT _old STREQUAL "${sources}")
    file(WRITE "${_list}" "${sources}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

# zuv_library(<target> ALIAS <ns::name> [GUI] [PUBLIC <libs...>] [PRIVATE <libs...>])
# Collects every source below the calling folder, so adding a file needs no
# CMake change. A library marked GUI is skipped in builds without widgets.
function(zuv_library target)
  cmake_parse_arguments(ARG "GUI" "ALIAS" "PUBLIC;PRIVATE" ${ARGN})
  if(ARG_GUI AND NOT ZUV_WITH_GUI)
    return()
  endif()
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.ui")
  list(FILTER _sources INCLUDE REGEX "\\.(cpp|qrc)$")
  if(_sources)
    file(GLOB_RECURSE _all CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
      "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc" "${CMAKE_CURRENT_SOURCE_DIR}/*.ui")
    add_library(${target} STATIC ${_all})
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    zuv_autogen_follows_sources(${target} "${_all}")
  else()
    # A library folder without sources yet still gives its dependants a target.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_PUBLIC})
  endif()
  if(ARG_ALIAS)
    add_library(${ARG_ALIAS} ALIAS ${target})
  endif()
endfunction()

# zuv_test(<target> [GUI | GUIAPP] LIBS <libs...>)
# One GoogleTest executable per library, built from every *_test.cpp (and
# helper sources) in the calling folder, registered with CTest. GUI runs the
# tests under a widget application, GUIAPP under a QGuiApplication.
function(zuv_test target)
  cmake_parse_arguments(ARG "GUI;GUIAPP" "" "LIBS" ${ARGN})
  if(ARG_GUI AND NOT ZUV_WITH_GUI)
    return()
  endif()
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  set(_cpp ${_sources})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(NOT _cpp)
    return()
  endif()
  add_executable(${target} ${_sources})
  zuv_autogen_follows_sources(${target} "${_sources}")
  if(ARG_GUI)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} zuv_test_support_gui)
  elseif(ARG_GUIAPP)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} zuv_test_support_guiapp)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} zuv_test_support)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_FORCE_ASSERTS
    ZUV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=UTC"
    TIMEOUT 900)
endfunction()
