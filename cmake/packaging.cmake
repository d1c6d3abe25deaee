# What `cpack` in a build folder makes of what the project installs. The
# root CMakeLists.txt includes this last, once every target is declared.

# On Windows, `cpack` in the build folder makes csvtotav-<version>-win64.zip
# and, with makensis (Debian's nsis), the installer csvtotav-<version>-win64.exe:
# both programs, the manual as text and the README in one folder; the
# installer adds a Start-menu entry and an uninstaller.

# `cpack -G DEB` in the build folder makes a Debian package of everything
# the folders install: the window (when built), csv2tav, its manual page,
# and the window's desktop entry and icon. dpkg-shlibdeps derives the library
# dependencies (Qt 6, the C++ runtime) from the programs themselves.
set(CPACK_PACKAGE_NAME csvtotav)
set(CPACK_PACKAGE_VENDOR "CSVtoTav")
set(CPACK_PACKAGE_CONTACT "CSVtoTav maintainers <maintainers@csvtotav.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "CSVtoTav turns a text file of points, one x,y a line, into a command\n"
    "script for the Tav drawing application, one BOX line per point, with numbers\n"
    "exact to the bit. The package holds the window CSVtoTav and the command csv2tav.")
set(CPACK_STRIP_FILES ON)
if(CSVTOTAV_PLATFORM STREQUAL "win32")
    set(CPACK_GENERATOR ZIP NSIS)
    set(CPACK_PACKAGE_FILE_NAME csvtotav-${PROJECT_VERSION}-win64)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY CSVtoTav)
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY CSVtoTav)
    set(CPACK_NSIS_PACKAGE_NAME CSVtoTav)
    set(CPACK_NSIS_DISPLAY_NAME CSVtoTav)
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    # A 64-bit installer, like the programs it installs.
    set(CPACK_NSIS_DEFINES "Target amd64-unicode")
    # The project has chosen no licence text to show.
    set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
    set(CPACK_NSIS_INSTALLED_ICON_NAME CSVtoTav.exe)
    set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/ui/win32/csvtotav.ico)
    set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/ui/win32/csvtotav.ico)
    if(TARGET CSVtoTav)
        set(CPACK_PACKAGE_EXECUTABLES CSVtoTav CSVtoTav)
        set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
    endif()
    set(CPACK_NSIS_MENU_LINKS csv2tav.txt "csv2tav manual")
    # The installer's script is our own (cmake/windows-installer/
    # NSIS.template.in, with its options page NSIS.InstallOptions.ini.in),
    # which CPack finds on the module path: the folder on PATH, so that a
    # console finds csv2tav, added unless the options page or /NOPATH says
    # not to, and the entry it added taken away again by the uninstaller,
    # with the vendor's key it leaves empty otherwise (path.nsh there).
    list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/windows-installer)
    # NSIS's single quotes: CPack passes double quotes on unescaped.
    string(APPEND CPACK_NSIS_DEFINES "\n!define CSVTOTAV_VENDOR '${CPACK_PACKAGE_VENDOR}'"
           "\n!define CSVTOTAV_REGISTRY_KEY '${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}'"
           "\n!include '${PROJECT_SOURCE_DIR}/cmake/windows-installer/path.nsh'")
    set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "Call CsvtotavAddToPath")
    set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "Call un.CsvtotavRemoveFromPath\nCall un.CsvtotavRemoveVendorKey")
else()
    set(CPACK_GENERATOR DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(CMAKE_CROSSCOMPILING AND CSVTOTAV_PLATFORM STREQUAL "posix" AND NOT DEFINED CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    # dpkg's name for the target processor (arm64 for aarch64-linux-gnu);
    # cpack would otherwise take the build machine's.
    execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET CSVtoTav)
    # Loaded at run time, so no library dependency names them: the window
    # cannot open a display without Qt's platform plugins, and its file
    # dialogs and error box speak the user's language through Qt's own
    # translations.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
endif()
include(CPack)
