# Every outside library, found once for the whole tree. The Debian package of each is
# installed by scripts/setup.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(date CONFIG REQUIRED)
find_package(fmt REQUIRED)
find_package(CURL REQUIRED)
find_package(Boost 1.74 CONFIG REQUIRED)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
if(CORVELLE_BUILD_FUZZ)
  # The fuzz build links no desktop library; only the deep-link parser needs Qt's URL reader.
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core)
else()
  # DBus: the desktop portal's settings (reduced motion). Quick and Qml: the panels beside the
  # ghost (CorvelleUI); QuickTest: their view tests; Svg: the action cards' symbols; ShaderTools:
  # the hub backdrop's blend shader.
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets DBus Qml Quick Svg ShaderTools)
  if(CORVELLE_BUILD_TESTS)
    find_package(Qt6 6.4 REQUIRED COMPONENTS QuickTest Test)
  endif()
  pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
  pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
  # The X11 desktop layer: Xlib, XInput2, XTest, XScreenSaver, XExt (XShape), XFixes (the
  # compositor's selection); libdbus for the accessibility bus, which the program speaks to
  # directly; AT-SPI 2's client library (with the GObject reference counting its objects use) for
  # the tests' and benchmarks' own readers of other applications, never the program's.
  find_package(X11 REQUIRED)
  pkg_check_modules(DBUS REQUIRED IMPORTED_TARGET dbus-1)
  # GLib's containers and errors, which libsecret's calls take and give.
  pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
  # The fonts' configuration, the same library QtGui reads its font list through.
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2 gobject-2.0)
endif()

if(CORVELLE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(CORVELLE_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
if(CORVELLE_BUILD_TESTS OR CORVELLE_BUILD_BENCHMARKS)
  # Test peers only; Debian ships it as a shared library with matching CPPHTTPLIB_* defines.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
