# The files a Debian package carries beside the programs, built in package-files/ of the build
# directory and installed with them: the manual page compressed with gzip -9n and zepi's page as
# a link to it, the README for users of the installed programs, the copyright file made from
# LICENSE, the changelog made from the git history, and the lintian overrides.
set(ZEP_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)
set(ZEP_MAINTAINER "ZEP developers <zep@example.org>")
file(MAKE_DIRECTORY ${ZEP_PACKAGE_FILES})

# -n leaves the name and time out of the gzip header, so the same page gives the same bytes.
add_custom_command(
  OUTPUT ${ZEP_PACKAGE_FILES}/zep.1.gz
  COMMAND sh -c "gzip -9n <\"$1\" >\"$2\"" sh ${CMAKE_BINARY_DIR}/zep.1
          ${ZEP_PACKAGE_FILES}/zep.1.gz
  DEPENDS ${CMAKE_BINARY_DIR}/zep.1
  VERBATIM)
# One page describes both programs.
file(CREATE_LINK zep.1.gz ${ZEP_PACKAGE_FILES}/zepi.1.gz SYMBOLIC)

add_custom_command(
  OUTPUT ${ZEP_PACKAGE_FILES}/copyright
  COMMAND ${CMAKE_COMMAND} -DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE "-DCONTACT=${ZEP_MAINTAINER}"
          -DOUTPUT=${ZEP_PACKAGE_FILES}/copyright
          -P ${CMAKE_SOURCE_DIR}/cmake/debian_copyright.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/cmake/debian_copyright.cmake
  VERBATIM)

# The history moves without the build knowing, so the changelog is written at every build.
add_custom_target(
  debian_changelog
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          "-DMAINTAINER=${ZEP_MAINTAINER}" -DOUTPUT=${ZEP_PACKAGE_FILES}/changelog.gz
          -P ${CMAKE_SOURCE_DIR}/cmake/debian_changelog.cmake
  BYPRODUCTS ${ZEP_PACKAGE_FILES}/changelog.gz
  VERBATIM)

add_custom_target(package_files ALL DEPENDS ${ZEP_PACKAGE_FILES}/zep.1.gz
                                            ${ZEP_PACKAGE_FILES}/copyright)
add_dependencies(package_files debian_changelog)

install(FILES ${ZEP_PACKAGE_FILES}/zep.1.gz ${ZEP_PACKAGE_FILES}/zepi.1.gz
        DESTINATION share/man/man1)
install(FILES ${ZEP_PACKAGE_FILES}/copyright ${ZEP_PACKAGE_FILES}/changelog.gz
        DESTINATION share/doc/zep)
install(FILES ${CMAKE_SOURCE_DIR}/docs/README.installed DESTINATION share/doc/zep RENAME README)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/lintian-overrides DESTINATION share/lintian/overrides
        RENAME zep)

# A stripped install (cpack, `cmake --install --strip`) also drops the compiler's notes
# (.comment, .note), as Debian's own packaging does; the programs' install rules come first.
install(CODE "set(zep_strip \"${CMAKE_STRIP}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program zep zepi)
      set(file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${program}")
      execute_process(COMMAND "${zep_strip}" --remove-section=.comment --remove-section=.note
                              "${file}" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "could not strip ${file}")
      endif()
    endforeach()
  endif()
]])
