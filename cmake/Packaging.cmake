# "make package": a Debian package of what "make install" installs, under /usr.
set(CPACK_PACKAGE_NAME vokarel)
set(CPACK_PACKAGE_VENDOR "Vokarel developers")
set(CPACK_PACKAGE_CONTACT "Vokarel developers <vokarel@vokarel.cz>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://vokarel.cz/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vocabulary trainer with a Czech user interface")
# Lines of at most 80 characters, as Debian wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Vokarel keeps a dictionary of headwords, each with an ordered list of"
  "meanings, files words under topics and drills them in a learning and a"
  "testing run. vokarel-tool brings words in from spreadsheets (CSV), Anki"
  "and KDE's trainers (KVTML) and out to spreadsheets and Anki, merges"
  "dictionaries and prints figures about one.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; Qt finds its window system plugin
# at run time, so that package is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")

include(CPack)
