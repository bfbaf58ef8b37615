# One static library per layer folder; sources are every .cpp in the folder and in the subfolders
# DIRS names. DEPS are the layers and libraries its headers need (linked PUBLIC); PRIVATE_DEPS those
# only its sources use.
function(marrowtab_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(NOT MARROWTAB_FUZZ)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Precompiled headers (cmake/pch): the standard library for every target, Qt Widgets for the
# window libraries, GoogleTest for the tests: a window source compiles in about 3/4 of its time.
option(MARROWTAB_PCH "Precompile the common headers" ON)
option(MARROWTAB_UNITY "Compile the window libraries' sources in batches" ON)
set(MARROWTAB_PCH_WARNINGS -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
function(marrowtab_pch target kind)
  if(MARROWTAB_PCH)
    target_precompile_headers(${target} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/pch/${kind}.h")
    # GCC 12 reports false out-of-bounds accesses inside libstdc++'s string code once its headers
    # are precompiled in front of a source (they no longer count as system headers there).
    target_compile_options(${target} PRIVATE ${MARROWTAB_PCH_WARNINGS})
  endif()
endfunction()

function(marrowtab_layer name)
  cmake_parse_arguments(L "QT" "" "DEPS;PRIVATE_DEPS;DIRS" ${ARGN})
  set(folders "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(dir IN LISTS L_DIRS)
    list(APPEND folders "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  endforeach()
  list(TRANSFORM folders APPEND "/*.cpp" OUTPUT_VARIABLE source_globs)
  list(TRANSFORM folders APPEND "/*.ui" OUTPUT_VARIABLE ui_globs)
  list(TRANSFORM folders APPEND "/*.h" OUTPUT_VARIABLE header_globs)
  file(GLOB sources CONFIGURE_DEPENDS ${source_globs} ${ui_globs})
  file(GLOB headers CONFIGURE_DEPENDS ${header_globs})
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
    marrowtab_warnings(${name})
    if(L_QT)
      set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON UNITY_BUILD ${MARROWTAB_UNITY} UNITY_BUILD_BATCH_SIZE 8)
      marrowtab_pch(${name} qt)
    else()
      marrowtab_pch(${name} core)
    endif()
  else()
    # A layer whose first module has not landed yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()
