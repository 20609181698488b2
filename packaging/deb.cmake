# The Debian packages, split as Debian splits a library: what each installs
# beyond the programs, libraries and data (the page, lintian's overrides,
# the manual pages and changelog as Debian compresses them, each package's
# copyright), and CPack's settings. Included from the top CMakeLists.txt, in
# its scope, after everything it packages. Each package is a component of
# the install, of the same name with '_' for '-':
#   libvek1      the shared library, libvek.so.1
#   libvek-dev   vek.h, libvek.a, the libvek.so link, vek.pc, the CMake package
#   vek-data     the data files and README.TXT, in /usr/share/vek
#   vek          vek, vekscan, vekfind, vekdata and their manual pages
#   python3-vek  the Python package, on libvek1
#   vek-page     the page, when the web preset has built it
#   libsqlite3-mod-vek  the SQLite extension, /usr/lib/vek.so
# postgresql-15-vek is made by packaging/postgres/build-deb.
set(vek_packages libvek1 libvek-dev vek-data vek python3-vek vek-page libsqlite3-mod-vek)

# The page, when the web preset has built it: asked when installing, since
# the page may be built after this tree was configured.
set(VEK_WEB_PAGE ${PROJECT_SOURCE_DIR}/build/web/index.html CACHE FILEPATH
  "The page the web preset builds, installed when it is there")
install(CODE "
  # file(INSTALL) puts DESTDIR in front itself.
  if(EXISTS \"${VEK_WEB_PAGE}\")
    file(INSTALL \"${VEK_WEB_PAGE}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/vek/web\"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()" COMPONENT vek_page)

# As Debian has them: the manual pages and the changelog compressed without
# a name or a time in them.
find_program(VEK_GZIP gzip REQUIRED)
set(vek_gzipped)
foreach(source docs/vek.1 docs/vekdata.1 docs/vekscan.1 docs/vekfind.1 packaging/deb/changelog)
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
install(FILES ${vek_gzipped} DESTINATION share/man/man1 COMPONENT vek)
# Each package's /usr/share/doc/PACKAGE: the copyright and the changelog;
# its lintian overrides, where it has some (each tag said why in the file).
foreach(package IN LISTS vek_packages)
  string(REPLACE "-" "_" component ${package})
  install(FILES ${vek_changelog} packaging/deb/copyright DESTINATION share/doc/${package}
    COMPONENT ${component})
  set(overrides ${PROJECT_SOURCE_DIR}/packaging/deb/${package}.lintian-overrides)
  if(EXISTS ${overrides})
    install(FILES ${overrides} DESTINATION share/lintian/overrides RENAME ${package}
      COMPONENT ${component})
  endif()
endforeach()

# No .comment section (the compilers' names) in what is installed. And, as
# Debian's dh_strip does, no LTO bytecode in libvek.a: only this very
# compiler could read it, and its section names change from build to build.
# Each object's machine code (fat LTO objects) stays, for any program to link.
if(CMAKE_OBJCOPY AND NOT WIN32)
  foreach(component_files "vek;bin/vek bin/vekdata bin/vekscan bin/vekfind"
      "libvek1;lib/libvek.so.${PROJECT_VERSION}.0" "libsqlite3_mod_vek;lib/vek.so")
    list(GET component_files 0 component)
    list(GET component_files 1 files)
    install(CODE "
      foreach(file ${files})
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\" COMMAND_ERROR_IS_FATAL ANY)
      endforeach()" COMPONENT ${component})
  endforeach()
  install(CODE "
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      --remove-section=.gnu.lto_* --remove-section=.gnu.debuglto_*
      --strip-symbol=__gnu_lto_slim --strip-symbol=__gnu_lto_v1 --enable-deterministic-archives
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/libvek.a\" COMMAND_ERROR_IS_FATAL ANY)"
    COMPONENT libvek_dev)
endif()

set(CPACK_PACKAGE_NAME vek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "vek developers <vek-devel@example.org>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_SOURCE vek)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The packages' own dependencies, as each needs them, and the system's: vek
# is linked statically; vekdata, vekscan, libvek and the Python package's
# _vek need the C library, vekdata, vekscan and libvek the C++ runtime.
set(vek_runtime "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11)")
set(vek_data_dependency "vek-data (>= ${PROJECT_VERSION})")
set(vek_library_dependency "libvek1 (>= ${PROJECT_VERSION})")
# The first line of each description is its synopsis; the rest is indented
# by CPack.
set(vek_about "vek checks United States Social Security Numbers: whether a number can be
a valid one (its area in use, no field zero, its group already issued in its
area, and not one of the known pocketbook numbers), where and in which years
numbers of its area and group were issued, and what it can be today.")
set(vek_data_about "Its data is built from the Social Security Administration's lists of the
highest group issued, up to June 24, 2011.")

foreach(package IN LISTS vek_packages)
  string(REPLACE "-" "_" component ${package})
  string(TOUPPER ${component} component)
  set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${package})
endforeach()

set(CPACK_DEBIAN_LIBVEK1_PACKAGE_SECTION libs)
# libvek reads the data by default (vek_open with no folder): as libmagic1
# needs its magic, libvek1 needs vek-data.
set(CPACK_DEBIAN_LIBVEK1_PACKAGE_DEPENDS "${vek_runtime}, ${vek_data_dependency}")
set(CPACK_COMPONENT_LIBVEK1_DESCRIPTION "library of vek's answers for Social Security Numbers
${vek_about}
libvek gives these answers to C and C++ programs, for one number or many
at a time, from any number of threads.

This package holds the shared library, libvek.so.1.")
# Its shlibs and symbols files, and ldconfig run by a trigger rather than
# by the maintainer scripts CPack would write for it.
configure_file(packaging/deb/libvek1.shlibs ${PROJECT_BINARY_DIR}/deb/shlibs @ONLY)
configure_file(packaging/deb/libvek1.symbols ${PROJECT_BINARY_DIR}/deb/symbols COPYONLY)
set(CPACK_DEBIAN_LIBVEK1_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb/shlibs
  ${PROJECT_BINARY_DIR}/deb/symbols ${PROJECT_SOURCE_DIR}/packaging/deb/triggers)

set(CPACK_DEBIAN_LIBVEK_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBVEK_DEV_PACKAGE_DEPENDS "libvek1 (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_LIBVEK_DEV_DESCRIPTION "library of vek's answers for Social Security Numbers - development files
${vek_about}
libvek gives these answers to C and C++ programs, for one number or many
at a time, from any number of threads.

This package holds what a program is built with: the header vek/vek.h,
the static library libvek.a, vek.pc for pkg-config and the CMake package
vek (find_package(vek)).")

set(CPACK_DEBIAN_VEK_DATA_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_VEK_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_VEK_DATA_DESCRIPTION "reference data of vek's checker of Social Security Numbers
${vek_about}
${vek_data_about}

This package holds that data, in /usr/share/vek, for vek, libvek1 and
the PostgreSQL extension, and README.TXT, the notes on it that vek's
alert points to.")

set(CPACK_DEBIAN_VEK_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_VEK_PACKAGE_DEPENDS "${vek_runtime}, ${vek_data_dependency}")
set(CPACK_COMPONENT_VEK_DESCRIPTION "exact checker for United States Social Security Numbers
${vek_about}
${vek_data_about}

vek checks one number and answers in sentences; vekscan checks millions
in one run into rows a program can read (TSV, CSV or JSON lines); vekfind
finds them in any text, judges each and redacts them; vekdata
builds and checks the data from the lists.")

set(CPACK_DEBIAN_PYTHON3_VEK_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON3_VEK_PACKAGE_DEPENDS
  "python3 (>= 3.11~), libc6 (>= 2.34), ${vek_library_dependency}, ${vek_data_dependency}")
# Its byte code compiled when installed and removed with it, as dh_python3
# has it; the scripts under the names dpkg knows them by.
foreach(script postinst prerm)
  configure_file(packaging/deb/python3-vek.${script} ${PROJECT_BINARY_DIR}/deb/python3-vek/${script}
    COPYONLY)
  list(APPEND CPACK_DEBIAN_PYTHON3_VEK_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb/python3-vek/${script})
endforeach()
set(CPACK_COMPONENT_PYTHON3_VEK_DESCRIPTION "vek's checker of Social Security Numbers for Python 3
${vek_about}

This package holds the Python module vek: vek.check and vek.check_all,
on libvek1, with its answers built in C.")

set(CPACK_DEBIAN_VEK_PAGE_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_VEK_PAGE_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_VEK_PAGE_DESCRIPTION "vek's checker of Social Security Numbers as a web page, offline
${vek_about}

This package holds a page that checks one number or a file of them in a
web browser, with nothing sent anywhere: libvek in WebAssembly, with its
data built in, in /usr/share/vek/web/index.html.")

set(CPACK_DEBIAN_LIBSQLITE3_MOD_VEK_PACKAGE_SECTION libs)
# libvek is linked in; the module is loaded by SQLite, never linked to it.
set(CPACK_DEBIAN_LIBSQLITE3_MOD_VEK_PACKAGE_DEPENDS "${vek_runtime}, ${vek_data_dependency}")
set(CPACK_DEBIAN_LIBSQLITE3_MOD_VEK_PACKAGE_ENHANCES "libsqlite3-0")
# In the loader's folder: ldconfig run by a trigger, as for libvek1.
set(CPACK_DEBIAN_LIBSQLITE3_MOD_VEK_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/deb/triggers)
set(CPACK_COMPONENT_LIBSQLITE3_MOD_VEK_DESCRIPTION "SQLite 3 extension module of vek's checker of Social Security Numbers
${vek_about}

This package holds the loadable module vek.so, in /usr/lib, which
sqlite3's .load vek and Python's sqlite3 load_extension find: the SQL
functions vek_valid, vek_possible, vek_today, vek_check (the whole answer
as JSON) and the table-valued vek_answers, deterministic for indexes and
CHECK constraints, on vek-data's data.")

string(REPLACE "-" "_" CPACK_COMPONENTS_ALL "${vek_packages}")
# Made only where the page was built (packaging/deb/cpack-config.cmake).
set(CPACK_VEK_PAGE ${VEK_WEB_PAGE})
set(CPACK_STRIP_FILES TRUE)
# The control files 0644 (the extra ones keep their mode otherwise, which
# comes from the umask of the checkout and of the build).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The same bytes from every build of one commit: the packages' times are
# the changelog's, and their members' modes 0644 whatever the umask.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/deb/cpack-config.cmake)
set(CPACK_VEK_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/deb/changelog)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb/member-modes.cmake)
include(CPack)
