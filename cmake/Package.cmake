# The Debian package: `cpack` in the build folder (or the target `package`)
# writes sorvane_<version>_<arch>.deb with the install layout of Install.cmake
# under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "track a sliding curling stone and plot its path")
set(CPACK_PACKAGE_DESCRIPTION
    "Sorvane watches a curling stone sliding through a camera's picture. In every
frame it finds the red marker on the stone, measures on the marker's row where
the stone's dark body ends on the left and on the right, and records the
marker's position across the stone. Each slide becomes one curve of a plot, so
that slides can be compared on the same axes.

The package also holds sorvane-analyze, which measures recorded videos the
same way without a window, into a CSV table and a PNG plot.")
# Binaries are stripped; directories and files get the usual permissions
# whatever the umask of the build.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SORVANE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from the binaries (dpkg-shlibdeps), so they follow the Qt
# of the build. The camera list also needs what enumerates cameras, which
# nothing links: Qt 5's multimedia plugins; with Qt 6, whose plugins come with
# its multimedia library, the V4L2 device provider of GStreamer (its backend).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own translations give its dialogs and key names in Italian; without
# them those stay English.
if(SORVANE_QT STREQUAL "5")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5multimedia5-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qttranslations5-l10n")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-good")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
endif()

include(CPack)
