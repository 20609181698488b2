# Run by cpack once the .deb is made (CPACK_POST_BUILD_SCRIPTS). CPack gives
# the .deb's own members (debian-binary, control.tar.gz, data.tar.gz) the
# modes of its temporary files, which follow the builder's umask; here they
# get 0644, as dpkg-deb gives them, so that the bytes do not depend on it.
# Each member's ar header is 60 bytes: name, time, owner, group, then the
# mode in 8 bytes at 40 and the size in 10 at 48; a member of odd size is
# followed by a newline.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  file(SIZE "${deb}" size)
  file(READ "${deb}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${deb}: not an ar archive")
  endif()
  set(at 8)
  while(at LESS size)
    file(READ "${deb}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    if(NOT length MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no member's size at byte ${at}")
    endif()
    if(NOT mode STREQUAL "100644  ")
      math(EXPR mode_at "${at} + 40")
      execute_process(COMMAND sh -c [[printf '100644  ' | dd of="$1" bs=1 seek="$2" conv=notrunc status=none]]
        sh "${deb}" ${mode_at} COMMAND_ERROR_IS_FATAL ANY)
    endif()
    math(EXPR at "${at} + 60 + ${length} + ${length} % 2")
  endwhile()
endforeach()
