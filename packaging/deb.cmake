# The Debian package: what it installs beyond the programs, libraries and
# data (the page, lintian's overrides, the manual pages and changelog as
# Debian compresses them), and CPack's settings. Included from the top
# CMakeLists.txt, in its scope, after everything it packages.
# The page, when the web preset has built it: asked when installing, since
# the page may be built after this tree was configured. lintian's overrides
# name the page only when it is there.
set(VEK_WEB_PAGE ${PROJECT_SOURCE_DIR}/build/web/index.html CACHE FILEPATH
  "The page the web preset builds, installed when it is there")
set(vek_overrides ${PROJECT_SOURCE_DIR}/packaging/deb/vek.lintian-overrides)
set(vek_page_overrides ${PROJECT_SOURCE_DIR}/packaging/deb/vek-page.lintian-overrides)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vek_overrides} ${vek_page_overrides})
file(READ ${vek_overrides} overrides)
file(READ ${vek_page_overrides} page_overrides)
file(WRITE ${PROJECT_BINARY_DIR}/deb/with-page/vek "${overrides}${page_overrides}")
install(CODE "
  # file(INSTALL) puts DESTDIR in front itself.
  set(share \"\${CMAKE_INSTALL_PREFIX}/share\")
  set(overrides \"${vek_overrides}\")
  if(EXISTS \"${VEK_WEB_PAGE}\")
    file(INSTALL \"${VEK_WEB_PAGE}\" DESTINATION \"\${share}/vek/web\"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    set(overrides \"${PROJECT_BINARY_DIR}/deb/with-page/vek\")
  endif()
  file(INSTALL \"\${overrides}\" DESTINATION \"\${share}/lintian/overrides\" RENAME vek
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)")

# As Debian has them: the manual pages and the changelog compressed without
# a name or a time in them, the copyright file, lintian's overrides.
find_program(VEK_GZIP gzip REQUIRED)
set(vek_gzipped)
foreach(source docs/vek.1 docs/vekdata.1 docs/vekscan.1 packaging/deb/changelog)
  get_filename_component(name ${source} NAME)
  set(gzipped ${PROJECT_BINARY_DIR}/gzipped/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/gzipped
    COMMAND ${VEK_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/${source} > ${gzipped}
    DEPENDS ${source} VERBATIM)
  list(APPEND vek_gzipped ${gzipped})
endforeach()
add_custom_target(vek_gzipped ALL DEPENDS ${vek_gzipped})
list(POP_BACK vek_gzipped vek_changelog)
install(FILES ${vek_gzipped} DESTINATION share/man/man1)
install(FILES ${vek_changelog} packaging/deb/copyright DESTINATION share/doc/vek)
# No .comment section (the compilers' names) in what is installed. And, as
# Debian's dh_strip does, no LTO bytecode in libvek.a: only this very
# compiler could read it, and its section names change from build to build.
# Each object's machine code (fat LTO objects) stays, for any program to link.
if(CMAKE_OBJCOPY AND NOT WIN32)
  install(CODE "
    foreach(file bin/vek bin/vekdata bin/vekscan lib/libvek.so.${PROJECT_VERSION}.0)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      --remove-section=.gnu.lto_* --remove-section=.gnu.debuglto_*
      --strip-symbol=__gnu_lto_slim --strip-symbol=__gnu_lto_v1 --enable-deterministic-archives
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/libvek.a\" COMMAND_ERROR_IS_FATAL ANY)")
endif()

set(CPACK_PACKAGE_NAME vek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "vek developers <vek-devel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exact checker for United States Social Security Numbers")
# The long description, after the summary line; CPack indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "vek checks one Social Security Number and tells whether it can be a valid
one: its area in use, no field zero, its group already issued in its area,
and not one of the known pocketbook numbers. For a number that can be, it
tells where and in which years numbers of its area and group were issued.
vekscan checks millions of numbers in one run into rows a program can read,
on libvek, the C library of vek's answers, which comes with its header,
vek.pc and a CMake package; a web page does both offline. The reference
data, built from the Social Security Administration's lists of the highest
group issued up to June 24, 2011, comes with it, and so does vekdata, the
tool that builds and checks that data.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# vek is linked statically; vekdata, vekscan and libvek need these, and the
# Python package python3.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11), python3:any (>= 3.11~)")
# The shared library's shlibs file, and ldconfig run by a trigger rather
# than by the maintainer scripts CPack would write for it.
configure_file(packaging/deb/shlibs.in ${PROJECT_BINARY_DIR}/deb/shlibs @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb/shlibs
  ${PROJECT_SOURCE_DIR}/packaging/deb/triggers)
set(CPACK_STRIP_FILES TRUE)
# The control files 0644 (the extra ones keep their mode otherwise, which
# comes from the umask of the checkout and of the build).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The same bytes from every build of one commit: the package's times are
# the changelog's, and its members' modes 0644 whatever the umask.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/deb/times.cmake)
set(CPACK_VEK_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/deb/changelog)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb/member-modes.cmake)
include(CPack)
