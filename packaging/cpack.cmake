# The Debian package: `make package` (see README). The version is the
# project's VERSION, the one the programs print.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGE_CONTACT "Korvane developers <korvane@korvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fleet records of an organisation's vehicle office")
set(CPACK_PACKAGE_DESCRIPTION
  "Korvane (车辆管理) is the desktop program with which the vehicle office of
an organisation keeps its fleet records: cars, drivers and staff, requests
for a car and their approval, trips, every cost and income a car causes,
reminders of due dates, printed forms, spreadsheet import and export, and
reports. All data live in one encrypted book file, or in a PostgreSQL
database that several clerks share. Its texts are Chinese.
.
korvane-admin looks after the book from the command line: it creates,
checks and re-keys it, resets passwords, prints forms, imports sheets and
copies a file book to a server.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://korvane.example/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# The libraries the programs link, as dpkg-shlibdeps finds them ...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ... and what they load or call at run time: Qt's Chinese texts (是/否,
# file dialog, print preview), a font with Chinese characters, and xdg-open
# for the guide and the exports, pg_dump and pg_restore for the server
# book's backup and restore. (Qt's X11 platform plugin and the input method
# plugins come with libqt6gui6, which the libraries bring.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-wqy-microhei, xdg-utils, postgresql-client")

include(CPack)
