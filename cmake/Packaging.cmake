# Debian packages made by CPack from this build: `quorvex` (the game), when the
# score-board service is built `quorvex-board` with its systemd unit and system user, and
# when the video writer is built `quorvex-video`, on its own because it links FFmpeg.
# scripts/package.sh is the one command that makes them.

set(QUORVEX_HOMEPAGE "https://quorvex.github.io" CACHE STRING
    "Where the game is published; the AppStream screenshot is looked for under it")

# The manual pages are written in scdoc and turned into roff at build time.
find_program(SCDOC scdoc REQUIRED)
set(QUORVEX_MAN_PAGES quorvex.6 quorvex-board.8)
if(TARGET quorvex-video)
  list(APPEND QUORVEX_MAN_PAGES quorvex-video.1)
endif()
set(man_outputs "")
foreach(page IN LISTS QUORVEX_MAN_PAGES)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "${SCDOC} < '${CMAKE_SOURCE_DIR}/data/man/${page}.scd' | gzip -9n > '${out}'"
    DEPENDS ${CMAKE_SOURCE_DIR}/data/man/${page}.scd
    VERBATIM)
  list(APPEND man_outputs ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_outputs})

# The Debian changelog, compressed as Debian keeps it (no name, no time stamp in it).
set(QUORVEX_CHANGELOG ${CMAKE_SOURCE_DIR}/data/debian/changelog)
set(changelog_gz ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
  COMMAND sh -c "gzip -9n < '${QUORVEX_CHANGELOG}' > '${changelog_gz}'"
  DEPENDS ${QUORVEX_CHANGELOG}
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog_gz})
# The packages' dates are the changelog's latest entry's: every file in them carries it, so
# two package builds of one commit give the same bytes.
# (dpkg-parsechangelog comes with dpkg-dev, which build-essential brings.)
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
foreach(field Version Timestamp)
  execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${QUORVEX_CHANGELOG} -S ${field}
                  OUTPUT_VARIABLE changelog_${field} OUTPUT_STRIP_TRAILING_WHITESPACE)
endforeach()
set(QUORVEX_SOURCE_DATE_EPOCH ${changelog_Timestamp})
if(NOT changelog_Version STREQUAL PROJECT_VERSION)
  message(WARNING "data/debian/changelog's latest entry is ${changelog_Version}, the project is "
                  "${PROJECT_VERSION}: give the new version an entry")
endif()
# The release's day, for the AppStream metadata: the changelog's entry's, in UTC.
set(outer_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${QUORVEX_SOURCE_DATE_EPOCH})
string(TIMESTAMP QUORVEX_RELEASE_DATE "%Y-%m-%d" UTC)
if(outer_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} "${outer_epoch}")
endif()
configure_file(cmake/CPackProject.cmake.in ${CMAKE_BINARY_DIR}/CPackProject.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProject.cmake)

configure_file(data/io.github.quorvex.Quorvex.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/io.github.quorvex.Quorvex.metainfo.xml @ONLY)

# The game's program: below a prefix of /usr (the package) in games/, where Debian keeps
# games; below any other in bin/, so that a home install stays on the PATH.
install(CODE "
  if(CMAKE_INSTALL_PREFIX MATCHES \"/usr/?$\")
    set(game_dir \"\${CMAKE_INSTALL_PREFIX}/games\")
  else()
    set(game_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  endif()
  file(INSTALL DESTINATION \"\${game_dir}\" TYPE PROGRAM FILES \"$<TARGET_FILE:quorvex>\")
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${game_dir}/quorvex\")
  endif()
" COMPONENT game)
install(FILES data/quorvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES data/quorvex.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT game)
foreach(size IN LISTS QUORVEX_ICON_SIZES)
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/quorvex.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/io.github.quorvex.Quorvex.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${CMAKE_BINARY_DIR}/man/quorvex.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
        COMPONENT game)
install(FILES data/debian/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvex
        COMPONENT game)

set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "The Quorvex developers")
set(CPACK_PACKAGE_CONTACT "The Quorvex developers <quorvex@users.noreply.github.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description starts with its own summary line: a project-wide summary
# would be put in front of both.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The programs go in stripped, as Debian ships them.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORVEX_HOMEPAGE})
# The shared libraries a program links come from dpkg-shlibdeps; what it opens at run
# time (the fonts through fontconfig) is declared by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME quorvex)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core")
# Videos of replays come from a package of its own (it links FFmpeg).
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "quorvex-video")
set(CPACK_DEBIAN_GAME_DESCRIPTION
    "Neon arcade game: steer through the swarm, chain the blasts
Quorvex is a single-player arcade game. Steer a small ship through
hazards that chase you, touch bombs to set off blasts and chain them
for a rising multiplier. Three modes (Endless, Rush, Pacifism), replays
in a Theatre, stats and online score boards.")
set(CPACK_COMPONENTS_ALL game)

if(TARGET quorvex-board)
  install(FILES ${CMAKE_BINARY_DIR}/man/quorvex-board.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
          COMPONENT board)
  install(FILES data/debian/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvex-board
          COMPONENT board)
  # The service's settings, a conffile of the package: in /etc below a prefix of /usr,
  # in etc/ below any other.
  install(CODE "
    if(CMAKE_INSTALL_PREFIX MATCHES \"/usr/?$\")
      get_filename_component(conf_dir \"\${CMAKE_INSTALL_PREFIX}/../etc/quorvex-board\" ABSOLUTE)
    else()
      set(conf_dir \"\${CMAKE_INSTALL_PREFIX}/etc/quorvex-board\")
    endif()
    file(INSTALL DESTINATION \"\${conf_dir}\" TYPE FILE FILES \"${CMAKE_SOURCE_DIR}/data/quorvex-board.conf\")
  " COMPONENT board)
  set(CPACK_DEBIAN_BOARD_PACKAGE_NAME quorvex-board)
  set(CPACK_DEBIAN_BOARD_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_BOARD_PACKAGE_DEPENDS "adduser")
  set(CPACK_DEBIAN_BOARD_DESCRIPTION
      "Score-board service for the Quorvex game
quorvex-board keeps the online high-score boards of Quorvex's three
modes and answers the game over HTTP: one entry per player and board,
the ten best as JSON. It runs as a system service, enabled and started
on install, listening on this machine only until told otherwise.
.
Purging the package deletes the boards (/var/lib/quorvex-board).")
  set(CPACK_DEBIAN_BOARD_PACKAGE_CONTROL_EXTRA
      ${CMAKE_SOURCE_DIR}/data/debian/board/conffiles
      ${CMAKE_SOURCE_DIR}/data/debian/board/postinst
      ${CMAKE_SOURCE_DIR}/data/debian/board/prerm
      ${CMAKE_SOURCE_DIR}/data/debian/board/postrm)
  set(CPACK_DEBIAN_BOARD_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  list(APPEND CPACK_COMPONENTS_ALL board)
endif()

# The video writer links FFmpeg's libraries, which Debian builds under the GPL: it is a
# package of its own under the GPL as a combined work, and its copyright file says why.
if(TARGET quorvex-video)
  install(TARGETS quorvex-video RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT video)
  install(FILES ${CMAKE_BINARY_DIR}/man/quorvex-video.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT video)
  install(FILES data/debian/video/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvex-video
          COMPONENT video)
  set(CPACK_DEBIAN_VIDEO_PACKAGE_NAME quorvex-video)
  set(CPACK_DEBIAN_VIDEO_PACKAGE_SECTION video)
  # The fonts it draws the game's texts with.
  set(CPACK_DEBIAN_VIDEO_PACKAGE_DEPENDS "fonts-dejavu-core")
  set(CPACK_DEBIAN_VIDEO_PACKAGE_SUGGESTS "quorvex")
  set(CPACK_DEBIAN_VIDEO_DESCRIPTION
      "Writes Quorvex replays as videos with the game's own picture and sound
quorvex-video plays a replay of the Quorvex arcade game without a window
and writes what the game's Theatre shows as a WebM (VP9 and Opus) or MP4
(H.264 and AAC) video, with the game's music and sound effects. It links
FFmpeg, and is therefore a package of its own under the GPL.")
  list(APPEND CPACK_COMPONENTS_ALL video)
endif()

include(CPack)

if(QUORVEX_TESTS)
  # The packages are made from a hardened release build, and only there are they what ships:
  # a sanitizer's build checks its programs, not its packages.
  if(QUORVEX_HARDENED)
    add_test(NAME package COMMAND ${CMAKE_SOURCE_DIR}/tests/package/check_package.sh ${CMAKE_BINARY_DIR}
             ${CMAKE_SOURCE_DIR})
    set_tests_properties(package PROPERTIES TIMEOUT 300)
    add_test(NAME hardening_flags COMMAND ${CMAKE_SOURCE_DIR}/tests/package/flags_test.sh ${CMAKE_BINARY_DIR})
  endif()
  add_test(NAME package_maintainer_scripts
           COMMAND ${CMAKE_SOURCE_DIR}/tests/package/maintainer_scripts_test.sh ${CMAKE_SOURCE_DIR}/data/debian/board)
  set(cli_programs $<TARGET_FILE:quorvex>)
  if(TARGET quorvex-board)
    list(APPEND cli_programs $<TARGET_FILE:quorvex-board>)
  endif()
  if(TARGET quorvex-video)
    list(APPEND cli_programs $<TARGET_FILE:quorvex-video>)
  endif()
  add_test(NAME command_line
           COMMAND ${CMAKE_SOURCE_DIR}/tests/cli_test.sh ${PROJECT_VERSION}
                   ${CMAKE_SOURCE_DIR}/tests/golden/pacifism.replay pacifism ${cli_programs})
endif()
