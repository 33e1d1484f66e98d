# What is shipped, made from the one project version:
#  - on Windows, each shipped program gets a version record, and the target velkor-zip
#    puts the programs, RGD_DIC.TXT, README.txt and LICENSE.txt into
#    velkor-<version>-win64.zip (or -win32.zip) in the build folder;
#  - elsewhere, the window's man page is installed and CPack makes the Debian package of
#    everything `cmake --install` installs (cpack --config CPackConfig.cmake).
# scripts/package.sh makes all of them.

# The programs users run; those that exist in this build are shipped.
set(VELKOR_SHIPPED_PROGRAMS velkor velkor-dump velkor-patch)
set(VELKOR_SHIPPED_TARGETS)
foreach(program IN LISTS VELKOR_SHIPPED_PROGRAMS)
  if(TARGET ${program})
    list(APPEND VELKOR_SHIPPED_TARGETS ${program})
  endif()
endforeach()

if(WIN32)
  # velkor_version_record(TARGET DESCRIPTION): the executable's version record.
  function(velkor_version_record target description)
    set(VELKOR_RC_NAME ${target})
    set(VELKOR_RC_DESCRIPTION "${description}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/VelkorVersion.rc.in
                   ${CMAKE_BINARY_DIR}/generated/${target}-version.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated/${target}-version.rc)
  endfunction()
  foreach(program IN LISTS VELKOR_SHIPPED_TARGETS)
    if(program STREQUAL "velkor")
      velkor_version_record(velkor "Velkor")
    else()
      velkor_version_record(${program} "Velkor ${program}")
    endif()
  endforeach()

  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(bits 64)
  else()
    set(bits 32)
  endif()
  set(name velkor-${PROJECT_VERSION}-win${bits})
  set(stage ${CMAKE_BINARY_DIR}/zip/${name})
  # Text files a Windows user opens in Notepad: CR LF line ends.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${CMAKE_BINARY_DIR}/zip/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/zip/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

  set(programs)
  foreach(program IN LISTS VELKOR_SHIPPED_TARGETS)
    list(APPEND programs $<TARGET_FILE:${program}>)
  endforeach()
  # The archive's files carry one fixed time, so the same sources make the same zip:
  # that of SOURCE_DATE_EPOCH (scripts/package.sh sets it to the last commit's).
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP mtime "%Y-%m-%d %H:%M:%SZ" UTC)
  else()
    set(mtime "2000-01-01 00:00:00Z")
  endif()
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${name}.zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy ${programs} ${PROJECT_SOURCE_DIR}/examples/RGD_DIC.TXT
            ${CMAKE_BINARY_DIR}/zip/README.txt ${CMAKE_BINARY_DIR}/zip/LICENSE.txt ${stage}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/${name}.zip
    COMMAND ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${name}.zip --format=zip --mtime=${mtime} ${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/zip
    DEPENDS ${VELKOR_SHIPPED_TARGETS} ${PROJECT_SOURCE_DIR}/examples/RGD_DIC.TXT ${CMAKE_BINARY_DIR}/zip/README.txt
            ${CMAKE_BINARY_DIR}/zip/LICENSE.txt
    COMMENT "Packing ${name}.zip"
    VERBATIM)
  add_custom_target(velkor-zip DEPENDS ${CMAKE_BINARY_DIR}/${name}.zip)
  return()
endif()

if(NOT TARGET velkor)
  return()
endif()

include(GNUInstallDirs)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/man/velkor.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: one package of everything installed, in /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velkor developers")
set(CPACK_PACKAGE_CONTACT "Velkor developers <velkor@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "game-data (.rgd) files as editable text listings")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/debian/description)
# Installed into /usr through DESTDIR, so install steps that touch the system's caches
# skip them; the desktop's caches are brought up to date by dpkg's triggers instead.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps; the toolkit's platform
# plugins are loaded at run time, so no linked library names them, yet without them the
# window cannot open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# After the install into the staging tree and before the package is made: the copyright
# file, the changelog and compressed man pages, as Debian's policy asks.
set(VELKOR_DEB_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(VELKOR_DEB_VERSION ${PROJECT_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/FinishStage.cmake.in
               ${CMAKE_BINARY_DIR}/packaging/FinishStage.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/FinishStage.cmake)
# The package and CPack's staging tree in the build folder, wherever cpack is run from.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
include(CPack)
