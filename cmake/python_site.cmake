# Where `cmake --install` puts the Python package: in the folder that the
# prefix's python3 reads, chosen when installing, since --prefix may name
# another prefix than the one configured. Debian's python3 reads
# lib/python3/dist-packages under /usr and lib/python3.X/dist-packages under
# /usr/local (site.getsitepackages() names them); any other prefix gets the
# folder of the first of them, which site.addsitedir adds to the path.
# With a dist-info beside the package, so that pip and importlib.metadata
# know it.
#
#   vek_python_site_code(OUT)   code for install(CODE): sets vek_site, the
#                               folder under the prefix
#   vek_install_python_package(SOURCE_DIR NAME VERSION SUMMARY COMPONENT)
#   vek_install_python_module(TARGET NAME VERSION COMPONENT)

set(VEK_PYTHON_DIR "" CACHE STRING
  "The folder under the prefix for the Python package, or empty for the one the prefix's python3 reads")
# A tree configured before kept the fixed folder of old as its value.
get_property(vek_help CACHE VEK_PYTHON_DIR PROPERTY HELPSTRING)
if(vek_help MATCHES "Debian's python3 reads")
  set_property(CACHE VEK_PYTHON_DIR PROPERTY VALUE "")
  set_property(CACHE VEK_PYTHON_DIR PROPERTY HELPSTRING
    "The folder under the prefix for the Python package, or empty for the one the prefix's python3 reads")
endif()

# Each site folder of that python3 as PREFIX=FOLDER, in its order.
set(vek_python_sites)
if(VEK_PYTHON_DIR)
  set(VEK_PYTHON_SITE_DIR ${VEK_PYTHON_DIR})
elseif(WIN32 OR NOT VEK_PYTHON)
  set(VEK_PYTHON_SITE_DIR lib/site-packages)
else()
  execute_process(COMMAND ${VEK_PYTHON} -I -c [[
import re, site
for path in site.getsitepackages():
    found = re.fullmatch(r"(.*?)/*(lib(?:64)?/python[^/]*/(?:site|dist)-packages)", path)
    if found:
        print(found.group(1) + "=" + found.group(2))
]] OUTPUT_VARIABLE vek_found RESULT_VARIABLE vek_status)
  string(REGEX MATCHALL "[^\n]+" vek_python_sites "${vek_found}")
  if(NOT vek_status EQUAL 0 OR NOT vek_python_sites)
    message(FATAL_ERROR "${VEK_PYTHON} names no site folder (${vek_status}): set VEK_PYTHON_DIR")
  endif()
  list(GET vek_python_sites 0 vek_first)
  string(REGEX REPLACE "^[^=]*=" "" VEK_PYTHON_SITE_DIR "${vek_first}")
endif()
# For the tests, which install into a prefix of their own.
set(VEK_PYTHON_SITE_DIR ${VEK_PYTHON_SITE_DIR} CACHE INTERNAL "The Python package's folder under another prefix")

function(vek_python_site_code out)
  set(code "string(REGEX REPLACE \"(.)/+$\" \"\\\\1\" vek_prefix \"\${CMAKE_INSTALL_PREFIX}\")\n")
  set(keyword if)
  foreach(pair IN LISTS vek_python_sites)
    string(REGEX REPLACE "=.*" "" prefix "${pair}")
    string(REGEX REPLACE "^[^=]*=" "" folder "${pair}")
    string(APPEND code "${keyword}(vek_prefix STREQUAL \"${prefix}\")\n  set(vek_site \"${folder}\")\n")
    set(keyword elseif)
  endforeach()
  if(keyword STREQUAL "if")
    string(APPEND code "set(vek_site \"${VEK_PYTHON_SITE_DIR}\")\n")
  else()
    string(APPEND code "else()\n  set(vek_site \"${VEK_PYTHON_SITE_DIR}\")\nendif()\n")
  endif()
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

# The package's own files (*.py, py.typed), whichever there are, and its
# dist-info: METADATA, INSTALLER, and a RECORD of what was installed, so that
# pip can remove it. A Debian package's has no RECORD: dpkg removes it
# (VEK_PYTHON_INSTALLER=debian, from packaging/deb/cpack-config.cmake).
function(vek_install_python_package source name version summary component)
  vek_python_site_code(site)
  install(CODE "${site}
    set(vek_to \"\${CMAKE_INSTALL_PREFIX}/\${vek_site}\")
    file(INSTALL \"${source}\" DESTINATION \"\${vek_to}\"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
      DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE
      FILES_MATCHING PATTERN \"*.py\" PATTERN \"py.typed\" PATTERN \"__pycache__\" EXCLUDE)
    set(vek_info \"${name}-${version}.dist-info\")
    # Staged in a folder of this install's own: installs run at once stay apart.
    string(MD5 vek_install \"\$ENV{DESTDIR}\${vek_to}\")
    set(vek_staged \"${CMAKE_CURRENT_BINARY_DIR}/dist-info/\${vek_install}/\${vek_info}\")
    file(REMOVE_RECURSE \"\${vek_staged}\")
    file(WRITE \"\${vek_staged}/METADATA\" \"Metadata-Version: 2.1
Name: ${name}
Version: ${version}
Summary: ${summary}
License: BSD-2-Clause
Requires-Python: >=3.11
\")
    set(vek_installer \"\$ENV{VEK_PYTHON_INSTALLER}\")
    if(NOT vek_installer)
      set(vek_installer cmake)
    endif()
    file(WRITE \"\${vek_staged}/INSTALLER\" \"\${vek_installer}\\n\")
    if(NOT vek_installer STREQUAL \"debian\")
      file(GLOB_RECURSE vek_files RELATIVE \"\$ENV{DESTDIR}\${vek_to}\"
        \"\$ENV{DESTDIR}\${vek_to}/${name}/*\")
      list(SORT vek_files)
      list(APPEND vek_files \${vek_info}/METADATA \${vek_info}/INSTALLER \${vek_info}/RECORD)
      list(TRANSFORM vek_files APPEND \",,\\n\")
      list(JOIN vek_files \"\" vek_record)
      file(WRITE \"\${vek_staged}/RECORD\" \"\${vek_record}\")
    endif()
    file(INSTALL \"\${vek_staged}\" DESTINATION \"\${vek_to}\"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
      DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)" COMPONENT ${component})
endfunction()

# A C module of the package, beside it, in its RECORD, and without its
# .comment section (the compilers' names), as for the rest of what is
# installed. After vek_install_python_package, whose RECORD it joins.
function(vek_install_python_module target name version component)
  vek_python_site_code(site)
  set(strip)
  if(CMAKE_OBJCOPY)
    set(strip "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\${vek_module}\" COMMAND_ERROR_IS_FATAL ANY)")
  endif()
  # Stripped when the install is (cmake --install --strip, CPack's packages),
  # as install(TARGETS) strips what it installs.
  if(CMAKE_STRIP)
    string(APPEND strip "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${vek_module}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  endif()
  install(CODE "${site}
    set(vek_to \"\${CMAKE_INSTALL_PREFIX}/\${vek_site}\")
    file(INSTALL \"$<TARGET_FILE:${target}>\" DESTINATION \"\${vek_to}\"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    set(vek_module \"\$ENV{DESTDIR}\${vek_to}/$<TARGET_FILE_NAME:${target}>\")
    ${strip}
    set(vek_record \"\$ENV{DESTDIR}\${vek_to}/${name}-${version}.dist-info/RECORD\")
    if(EXISTS \"\${vek_record}\")
      file(APPEND \"\${vek_record}\" \"$<TARGET_FILE_NAME:${target}>,,\\n\")
    endif()" COMPONENT ${component})
endfunction()
