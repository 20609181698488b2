# Read by cpack (CPACK_PROJECT_CONFIG_FILE), before it installs and packs.
#
# vek-page only where the page was built (packaging/deb.cmake).
if(NOT EXISTS "${CPACK_VEK_PAGE}")
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL vek_page)
endif()
# The Python package's dist-info is dpkg's to remove: no RECORD for pip
# (cmake/python_site.cmake).
set(ENV{VEK_PYTHON_INSTALLER} debian)

# Every time in the packages is the date of the changelog's latest entry,
# as dpkg-buildpackage makes it, unless the builder's SOURCE_DATE_EPOCH says
# otherwise. Two builds of one commit then give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(STRINGS "${CPACK_VEK_CHANGELOG}" trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
  # date takes an empty text for today.
  set(epoch)
  if(date)
    execute_process(COMMAND date -u -d "${date}" +%s OUTPUT_VARIABLE epoch
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${CPACK_VEK_CHANGELOG}: no date in its latest entry's last line: '${trailer}'")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
