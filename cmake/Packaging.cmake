# The packages: a .deb whose dependencies dpkg-shlibdeps finds, and a .tar.gz of the installed
# tree (it runs from wherever it is unpacked). scripts/package.sh builds both.
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGE_VENDOR "The Quillmark developers")
set(CPACK_PACKAGE_CONTACT "The Quillmark developers <${QM_CONTACT_MAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${QM_HOME_PAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop tool for table database files (.pdb)")
set(CPACK_PACKAGE_DESCRIPTION "Quillmark opens table database files (.pdb), Palm OS record databases
that each hold one table of typed fields and records. It shows the schema and
every record in grids, adds, changes and deletes records, sorts the table,
finds a text in a column and exports the table to tab- or comma-delimited text.

The package also holds quillmark-pdb, a command-line companion that creates,
imports, inspects, checks and exports database files.")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugin at run time, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")

include(CPack)
