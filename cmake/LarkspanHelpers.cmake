# Helper functions shared by every CMakeLists.txt of the project.

function(larkspan_apply_sanitizers)
  if(LARKSPAN_FUZZ)
    # Everything a fuzzer links is instrumented for coverage and checked, so
    # the fuzzer sees into the libraries, not only into its own file.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  elseif(LARKSPAN_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  elseif(LARKSPAN_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  elseif(NOT LARKSPAN_SANITIZE STREQUAL "")
    message(FATAL_ERROR "LARKSPAN_SANITIZE must be empty, address or thread")
  endif()
endfunction()

# Adds every subdirectory of the calling folder that has a CMakeLists.txt, so
# new test and benchmark folders are picked up without editing a shared list.
function(larkspan_add_child_directories)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# One area of the workbench: `<area>` holds the engine (Qt Core/Network and lib
# only), `<area>_ui` the widgets. Sources are collected from the folder so that
# adding a file needs no edit here.
function(larkspan_add_area AREA)
  cmake_parse_arguments(A "" "" "LIBS;UI_LIBS" ${ARGN})
  file(GLOB engine_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # ui/ may be split into folders by concern; they all belong to `<area>_ui`.
  file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.qrc)
  add_library(${AREA} STATIC ${engine_sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${AREA} PUBLIC ${CMAKE_SOURCE_DIR}/workbench)
  target_link_libraries(${AREA} PUBLIC Qt6::Core Qt6::Network tamb platform ${A_LIBS})
  add_library(${AREA}_ui STATIC ${ui_sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${AREA}_ui PUBLIC ${AREA} Qt6::Gui Qt6::Widgets platform_gui ${A_UI_LIBS})
endfunction()

# GoogleTest executable. The shared main isolates HOME, the XDG folders and the
# registry store in temporary folders and runs a QCoreApplication.
# LABEL is unit (default) or integration.
function(larkspan_add_gtest NAME)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE test_support_gtest ${T_LIBS})
  add_test(NAME ${NAME} COMMAND ${NAME})
  set_tests_properties(${NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# Qt Test executable for widgets (one test class per file, main from
# LARKSPAN_QTEST_MAIN). Runs in a real X server under xvfb-run.
function(larkspan_add_qtest NAME)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL gui)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE test_support_qt ${T_LIBS})
  add_test(NAME ${NAME} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/with-display $<TARGET_FILE:${NAME}>)
  set_tests_properties(${NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# libFuzzer target, built only with -DLARKSPAN_FUZZ=ON and clang.
function(larkspan_add_fuzzer NAME)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT LARKSPAN_FUZZ)
    return()
  endif()
  # scripts/fuzz runs exactly these (tests/fuzz writes the list into the build).
  set_property(GLOBAL APPEND PROPERTY LARKSPAN_FUZZERS ${NAME})
  add_executable(${NAME} ${F_SOURCES})
  target_compile_options(${NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${NAME} PRIVATE ${F_LIBS})
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# Benchmark executable; scripts/bench runs every target whose name starts with bench_.
function(larkspan_add_bench NAME)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${B_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${B_LIBS})
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# A test that shows pages in Qt WebEngine: it needs the page view plugin beside
# it, and under AddressSanitizer it lets pass the engine's own frees of objects
# through a base of another size (inside Chromium, not ours to fix).
function(larkspan_test_uses_webengine NAME)
  add_dependencies(${NAME} larkspan_webview)
  if(LARKSPAN_SANITIZE STREQUAL "address")
    set_property(TEST ${NAME} APPEND PROPERTY ENVIRONMENT_MODIFICATION
      "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0")
  endif()
endfunction()
