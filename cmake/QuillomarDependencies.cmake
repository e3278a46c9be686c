# The system libraries, each behind one imported target named q::<name>.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Network Test Svg)
find_package(PkgConfig REQUIRED)

pkg_check_modules(DEVIL REQUIRED IMPORTED_TARGET IL ILU)
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
pkg_check_modules(SANE REQUIRED IMPORTED_TARGET sane-backends)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(WMF REQUIRED IMPORTED_TARGET libwmf)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_library(q::devil ALIAS PkgConfig::DEVIL)
add_library(q::exiv2 ALIAS PkgConfig::EXIV2)
add_library(q::turbojpeg ALIAS PkgConfig::TURBOJPEG)
add_library(q::jpeg ALIAS PkgConfig::LIBJPEG)
add_library(q::openjp2 ALIAS PkgConfig::OPENJP2)
add_library(q::sane ALIAS PkgConfig::SANE)
add_library(q::sdl2 ALIAS PkgConfig::SDL2)
add_library(q::qpdf ALIAS PkgConfig::QPDF)
add_library(q::png ALIAS PkgConfig::PNG)
add_library(q::tiff ALIAS PkgConfig::TIFF)
add_library(q::wmf ALIAS PkgConfig::WMF)
add_library(q::xcb ALIAS PkgConfig::XCB)

# FreeImage ships no CMake or pkg-config file.
find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY freeimage REQUIRED)
add_library(q::freeimage UNKNOWN IMPORTED)
set_target_properties(q::freeimage PROPERTIES
    IMPORTED_LOCATION ${FREEIMAGE_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${FREEIMAGE_INCLUDE_DIR})

find_package(Threads REQUIRED)
