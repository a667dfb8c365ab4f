# The Debian package of both programs: `cpack -G DEB` in a build directory (scripts/package
# makes a hardened release build for it). The package's dependencies come from dpkg-shlibdeps,
# which reads the libraries the programs are linked with.
include(${CMAKE_CURRENT_LIST_DIR}/package_files.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zep)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZEP developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print the records of a dBASE table, a line per record")
# Lines under 80 columns, as in every Debian package description.
set(CPACK_PACKAGE_DESCRIPTION
    "An interactive 80 x 25 text-mode program that prints the records of a
dBASE table (a .DBF file with its .DBT or .FPT memo file: dBASE III and IV,
FoxBASE, FoxPro 2, Visual FoxPro) on the printer, a line per record (a
memo's text starts a line of its own, and the fields after it follow it),
optionally in the order of an index file. The operator picks
the table and the index from lists of the files in the current directory,
chooses all fields or builds a list of fields by number, and may cancel the
report with Esc. The same report prints from the command line too, for
scripts. A damaged table prints what can still be read, then ends
with an error that says what was passed over.

zep reads .NTX indexes and zepi reads .NDX indexes; both read the
indexes of FoxPro and dBASE IV tables (.IDX, .CDX and .MDX), by tag.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# zep_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEP_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The default printer is the print spooler's command lp.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cups-client)
# Control files with the modes dpkg expects (0644, scripts 0755), whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
