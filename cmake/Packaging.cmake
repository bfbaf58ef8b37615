# Install rules (prefix-aware, DESTDIR honoured) and the Debian package made by CPack.
include(GNUInstallDirs)

# Packages need 0755 folders whatever the umask of the one building them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(MT_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(MT_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/marrowtab")
set(MT_METAINFO_ID "io.github.marrowtab.marrowtab")

# Where the program is published; the same address a user gives as Homepage in config.ini's
# [Support]. Empty: the package has no Homepage field and the metainfo no <url>.
set(MARROWTAB_HOMEPAGE "" CACHE STRING "Project home page (http or https) for the package and the AppStream metainfo")
# Pictures for software centres, each "ADDRESS|CAPTION"; empty: the metainfo has no <screenshots>.
set(MARROWTAB_SCREENSHOTS "" CACHE STRING "AppStream screenshots, a list of ADDRESS|CAPTION (the first is the default)")

install(TARGETS marrowtab RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# A stripped install (cmake --install --strip, and cpack) also drops the compiler's .comment and
# .note sections, as dh_strip does.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/marrowtab\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()")

# The desktop entry opens the main window, which a build without windows does not have.
if(NOT DEFINED MARROWTAB_WINDOWS OR MARROWTAB_WINDOWS)
  install(FILES "${MT_PACKAGING_DIR}/marrowtab.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${MT_PACKAGING_DIR}/marrowtab.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
  # PNG sizes for desktops that want them (scripts/render_icons.sh makes them from the SVG).
  install(DIRECTORY "${MT_PACKAGING_DIR}/icons/hicolor/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
  # The session files' types, so that the desktop offers Marrowtab to open them.
  install(FILES "${MT_PACKAGING_DIR}/marrowtab-mime.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages"
          RENAME marrowtab.xml)
  install(FILES "${PROJECT_BINARY_DIR}/packaging/${MT_METAINFO_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
endif()

# The user guide stays uncompressed: Help opens ../share/doc/marrowtab/user-guide.md beside the program.
install(FILES
          "${PROJECT_SOURCE_DIR}/docs/user-guide.md"
          "${PROJECT_SOURCE_DIR}/README.md"
          "${PROJECT_SOURCE_DIR}/LICENSE"
          "${PROJECT_SOURCE_DIR}/THIRD-PARTY.md"
          "${MT_PACKAGING_DIR}/copyright"
        DESTINATION "${MT_DOC_DIR}")

# Debian policy: changelogs and man pages compressed with gzip -9n (reproducible).
set(MT_GEN_DIR "${PROJECT_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${MT_GEN_DIR}")
find_program(MARROWTAB_PYTHON3 python3 HINTS /usr/bin)
find_program(MARROWTAB_GZIP gzip)
if(MARROWTAB_GZIP)
  add_custom_command(
    OUTPUT "${MT_GEN_DIR}/changelog.gz"
    COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" "${MARROWTAB_GZIP}" "${MT_PACKAGING_DIR}/changelog"
            "${MT_GEN_DIR}/changelog.gz"
    DEPENDS "${MT_PACKAGING_DIR}/changelog"
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(marrowtab_changelog ALL DEPENDS "${MT_GEN_DIR}/changelog.gz")
  # OPTIONAL, as the man page: an install after building only the program still succeeds.
  install(FILES "${MT_GEN_DIR}/changelog.gz" DESTINATION "${MT_DOC_DIR}" OPTIONAL)
endif()
file(STRINGS "${MT_PACKAGING_DIR}/changelog" mt_changelog_head LIMIT_COUNT 1)
if(NOT mt_changelog_head MATCHES "^marrowtab \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog does not start with version ${PROJECT_VERSION}: add an entry")
endif()

# The AppStream metainfo, with the home page and the screenshots when they are set.
function(mt_xml_escape var text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
set(mt_url_re "^https?://[^ \t\r\n\"'<>]+$")
set(MT_METAINFO_URL "")
if(NOT MARROWTAB_HOMEPAGE STREQUAL "")
  if(NOT MARROWTAB_HOMEPAGE MATCHES "${mt_url_re}")
    message(FATAL_ERROR "MARROWTAB_HOMEPAGE is not an http or https address: ${MARROWTAB_HOMEPAGE}")
  endif()
  mt_xml_escape(mt_address "${MARROWTAB_HOMEPAGE}")
  set(MT_METAINFO_URL "  <url type=\"homepage\">${mt_address}</url>\n")
endif()
set(MT_METAINFO_SCREENSHOTS "")
set(mt_type "default")
foreach(mt_shot IN LISTS MARROWTAB_SCREENSHOTS)
  set(mt_address "")
  if(mt_shot MATCHES "^([^|]+)\\|(.+)$")
    set(mt_address "${CMAKE_MATCH_1}")
    set(mt_caption "${CMAKE_MATCH_2}")
  endif()
  if(NOT mt_address MATCHES "${mt_url_re}")
    message(FATAL_ERROR "MARROWTAB_SCREENSHOTS: \"${mt_shot}\" is not an http or https address, \"|\" and a caption")
  endif()
  mt_xml_escape(mt_address "${mt_address}")
  mt_xml_escape(mt_caption "${mt_caption}")
  string(APPEND MT_METAINFO_SCREENSHOTS
         "    <screenshot type=\"${mt_type}\">\n"
         "      <caption>${mt_caption}</caption>\n"
         "      <image>${mt_address}</image>\n"
         "    </screenshot>\n")
  set(mt_type "extra")
endforeach()
if(NOT MT_METAINFO_SCREENSHOTS STREQUAL "")
  set(MT_METAINFO_SCREENSHOTS "  <screenshots>\n${MT_METAINFO_SCREENSHOTS}  </screenshots>\n")
endif()
configure_file("${MT_PACKAGING_DIR}/${MT_METAINFO_ID}.metainfo.xml.in" "${MT_GEN_DIR}/${MT_METAINFO_ID}.metainfo.xml" @ONLY)

# The man pages, through pandoc: marrowtab(1) from docs/marrowtab.1.md, marrowtab-session(5) from
# docs/marrowtab-session.5.md with README.md's session-file reference; dated by the changelog.
# Without pandoc the build goes on without man pages.
find_program(MARROWTAB_PANDOC pandoc)
if(MARROWTAB_PANDOC AND MARROWTAB_PYTHON3)
  set(mt_man_pages "")
  foreach(mt_page marrowtab.1 marrowtab-session.5)
    string(REGEX MATCH "[0-9]$" mt_man_section "${mt_page}")
    add_custom_command(
      OUTPUT "${MT_GEN_DIR}/${mt_page}" "${MT_GEN_DIR}/${mt_page}.gz"
      COMMAND "${MARROWTAB_PYTHON3}" "${PROJECT_SOURCE_DIR}/scripts/make_manpage.py"
              --source "${PROJECT_SOURCE_DIR}/docs/${mt_page}.md"
              --readme "${PROJECT_SOURCE_DIR}/README.md"
              --version "${PROJECT_VERSION}"
              --changelog "${MT_PACKAGING_DIR}/changelog"
              --pandoc "${MARROWTAB_PANDOC}"
              --output "${MT_GEN_DIR}/${mt_page}"
              --gzip "${MT_GEN_DIR}/${mt_page}.gz"
      DEPENDS "${PROJECT_SOURCE_DIR}/docs/${mt_page}.md" "${PROJECT_SOURCE_DIR}/README.md"
              "${MT_PACKAGING_DIR}/changelog" "${PROJECT_SOURCE_DIR}/scripts/make_manpage.py"
      COMMENT "Making the ${mt_page} man page"
      VERBATIM)
    list(APPEND mt_man_pages "${MT_GEN_DIR}/${mt_page}.gz")
    # OPTIONAL: an install right after configuring, before a build, still succeeds.
    install(FILES "${MT_GEN_DIR}/${mt_page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${mt_man_section}" OPTIONAL)
  endforeach()
  add_custom_target(marrowtab_manpage ALL DEPENDS ${mt_man_pages})
else()
  message(WARNING "pandoc or python3 not found: the man pages are neither built nor installed "
                  "(apt-get install pandoc, or bash scripts/setup.sh)")
endif()
# The session-file examples of marrowtab-session(5) export from the database this script makes.
install(FILES "${PROJECT_SOURCE_DIR}/scripts/make_sample_db.py" DESTINATION "${MT_DOC_DIR}/examples")

# The Debian package: cpack -G DEB in the build folder (scripts/package.sh).
set(CPACK_PACKAGE_NAME "marrowtab")
set(CPACK_PACKAGE_VENDOR "The Marrowtab developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "export SQLite tables and queries to Excel workbooks")
set(CPACK_PACKAGE_CONTACT "The Marrowtab developers <marrowtab@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_PACKAGE_NAME "marrowtab")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "database")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Marrowtab developers <marrowtab@example.org>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Scheduled tasks are crontab lines; the windows open files and links with xdg-open.
if(NOT DEFINED MARROWTAB_WINDOWS OR MARROWTAB_WINDOWS)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cron, xdg-utils")
else()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cron")
endif()
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MARROWTAB_HOMEPAGE}")
# Exact 0644/0755 modes in the control archive, as lintian wants.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack indents each line; a line holding only "." is Debian's paragraph break.
# The synopsis line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Marrowtab exports data from SQLite database files, plain or encrypted,
into Excel workbooks (.xlsx and .xls): one table or view, the result of
one query, many tables with a workbook or a sheet each, or many tables of
the same shape into one sheet.
.
Each export is set up in a wizard and saved as a session file, which runs
again from the command line, a shell script or a scheduled task. Marrowtab
also browses tables and views, shows table data and structure, runs SQL in
query windows and creates tables.")

include(CPack)
