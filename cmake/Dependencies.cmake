# Third-party libraries: system packages plus the SQLite3 Multiple Ciphers amalgamation.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
find_package(EXPAT REQUIRED)
find_library(ISAL_LIBRARY NAMES isal REQUIRED)
find_path(ISAL_INCLUDE_DIR NAMES isa-l/igzip_lib.h REQUIRED)
add_library(isal::isal UNKNOWN IMPORTED)
set_target_properties(isal::isal PROPERTIES IMPORTED_LOCATION "${ISAL_LIBRARY}"
                      INTERFACE_INCLUDE_DIRECTORIES "${ISAL_INCLUDE_DIR}")
if(MARROWTAB_WINDOWS)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Test)
endif()
find_package(Threads REQUIRED)

if(NOT EXISTS "${MARROWTAB_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "SQLite3 Multiple Ciphers amalgamation not found in ${MARROWTAB_SQLITE_DIR}; run scripts/setup.sh")
endif()
# The library is compiled with the same flags in every build, so a second build tree may take the
# one a first tree made (scripts/test.sh does) instead of compiling it again.
set(MARROWTAB_SQLITE_LIB "" CACHE FILEPATH "A libsqlite3mc.a another build tree made of the same amalgamation")
if(MARROWTAB_SQLITE_LIB)
  add_library(sqlite3mc STATIC IMPORTED GLOBAL)
  set_target_properties(sqlite3mc PROPERTIES IMPORTED_LOCATION "${MARROWTAB_SQLITE_LIB}")
  target_include_directories(sqlite3mc SYSTEM INTERFACE "${MARROWTAB_SQLITE_DIR}")
  target_compile_definitions(sqlite3mc INTERFACE SQLITE_THREADSAFE=1)
  target_link_libraries(sqlite3mc INTERFACE Threads::Threads ${CMAKE_DL_LIBS} m)
  return()
endif()
add_library(sqlite3mc STATIC "${MARROWTAB_SQLITE_DIR}/sqlite3.c")
target_include_directories(sqlite3mc SYSTEM PUBLIC "${MARROWTAB_SQLITE_DIR}")
# Third-party code: no warnings, no sanitizers (it is tested upstream and slow to instrument).
target_compile_options(sqlite3mc PRIVATE -w -O2 -fno-sanitize=all)
target_compile_definitions(sqlite3mc
  PUBLIC SQLITE_THREADSAFE=1
  PRIVATE
    SQLITE_ENABLE_FTS3 SQLITE_ENABLE_FTS3_PARENTHESIS SQLITE_ENABLE_FTS4 SQLITE_ENABLE_FTS5
    SQLITE_ENABLE_JSON1 SQLITE_ENABLE_MATH_FUNCTIONS SQLITE_ENABLE_COLUMN_METADATA
    SQLITE_ENABLE_RTREE SQLITE_ENABLE_GEOPOLY SQLITE_ENABLE_DBSTAT_VTAB SQLITE_ENABLE_STAT4
    SQLITE_ENABLE_PERCENTILE SQLITE_SOUNDEX SQLITE_DEFAULT_MEMSTATUS=0
    SQLITE_OMIT_SHARED_CACHE HAVE_USLEEP=1 HAVE_STDINT_H=1)
target_link_libraries(sqlite3mc PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
