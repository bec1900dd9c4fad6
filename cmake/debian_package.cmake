# The Debian package: `cpack -G DEB` in a build directory makes
# tesk_VERSION_ARCH.deb from the "tesk" install component only, so the unit
# simulator and anything else a developer builds stays out of it.

# Packing takes what the build made and builds nothing itself: cpack then
# runs the same whether a release script or a test calls it, and a tree
# that was not built fails to pack instead of starting a build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tesk)
set(CPACK_PACKAGE_VENDOR "Kestrin Electronics Ltd")
set(CPACK_PACKAGE_CONTACT "Kestrin Electronics Ltd <tesk@tesk.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://tesk.example/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool for networked clock units")
# The long text under the summary line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tesk finds the master clocks, digital clocks and world-time-zone displays
on the local IPv4 network by a broadcast on UDP port 11110, lists every
unit that answers and shows its model, versions, network settings,
synchronisation source and NTP servers. It changes a unit's network
settings, its four NTP servers and, on a time-zone display, its zone
pages, and it can reboot a unit or put it into firmware-update mode.")

# The one install component that makes up the package, installed as a whole
# under the packaging prefix.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};tesk;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the libraries the executable really links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Directories get these modes whatever the builder's umask is.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

include(CPack)
