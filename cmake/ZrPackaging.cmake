# Installation layout and the Debian package (cpack -G DEB, or scripts/package).
#
#   bin/                       zrconsole, zlmconsole (a link to it), zrctl, zrsimd
#   share/zrconsole/           zrconsole.znc, Ostrand.znc, zrconsole.tip, help/  (the console directory)
#   share/zrsimd/scenarios/    the simulator's scenarios (demo.json)
#   share/man/man1/            zrconsole.1 zlmconsole.1 zrctl.1 zrsimd.1 (gzipped in the package)
#   share/applications/        zrconsole.desktop
#   share/icons/hicolor/scalable/apps/zrconsole.svg
#   share/bash-completion/completions/zrctl
#   share/doc/zrconsole/       copyright, changelog.gz, examples/ (alert rules, dashboard)
#   /lib/systemd/system/       zrctl-metrics.service, the exporter as a service
#   /etc/zrconsole/            metrics.conf, the service's configuration (a conffile)
include(GNUInstallDirs)

set(ZR_CONSOLE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zrconsole)
set(_pkg ${PROJECT_SOURCE_DIR}/packaging)

if(TARGET zrconsole_resources)
  get_target_property(_res_dir zrconsole_resources BINARY_DIR)
  install(FILES ${_res_dir}/zrconsole.znc ${_res_dir}/Ostrand.znc ${_res_dir}/zrconsole.tip
          DESTINATION ${ZR_CONSOLE_DATA_DIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${ZR_CONSOLE_DATA_DIR}/help)
  install(FILES ${_pkg}/zrconsole.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/bitmaps/PENDROHA.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME zrconsole.svg)
endif()
if(TARGET zrsimd)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/sim/scenarios/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zrsimd/scenarios)
endif()
if(TARGET zrctl)
  install(FILES ${_pkg}/zrctl.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME zrctl)
  # zrctl metrics as a service: its unit and configuration go where the system looks for them (under
  # DESTDIR, which file(INSTALL) adds, as in the package, or for the prefix /usr); an installation under another prefix and no
  # DESTDIR keeps them under that prefix instead of writing into the running system. Then
  # Prometheus alert rules and a Grafana dashboard.
  install(CODE "
    set(_zr_root \"\")
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND NOT CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(_zr_root \"\${CMAKE_INSTALL_PREFIX}\")
    endif()
    file(INSTALL \"${_pkg}/zrctl-metrics.service\" DESTINATION \"\${_zr_root}/lib/systemd/system\")
    file(INSTALL \"${_pkg}/metrics.conf\" DESTINATION \"\${_zr_root}/etc/zrconsole\")")
  install(FILES ${_pkg}/examples/zrctl-metrics.rules.yml ${_pkg}/examples/zrctl-metrics.grafana.json
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

# Debian wants gzipped manual pages and changelog, made reproducibly (no name, no time stamp).
find_program(ZR_GZIP gzip)
set(_gz_dir ${PROJECT_BINARY_DIR}/packaging)
set(_gz_files)
macro(zr_gzip_install src name dest)
  add_custom_command(OUTPUT ${_gz_dir}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_gz_dir}
    COMMAND ${ZR_GZIP} -9nc ${src} > ${_gz_dir}/${name}.gz
    DEPENDS ${src} VERBATIM)
  list(APPEND _gz_files ${_gz_dir}/${name}.gz)
  install(FILES ${_gz_dir}/${name}.gz DESTINATION ${dest})
endmacro()
set(_man_dir ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET zrconsole)
  zr_gzip_install(${PROJECT_SOURCE_DIR}/src/gui/zrconsole.1 zrconsole.1 ${_man_dir})
  zr_gzip_install(${PROJECT_SOURCE_DIR}/src/gui/zlmconsole.1 zlmconsole.1 ${_man_dir})
endif()
if(TARGET zrctl)
  zr_gzip_install(${PROJECT_SOURCE_DIR}/tools/zrctl/zrctl.1 zrctl.1 ${_man_dir})
endif()
if(TARGET zrsimd)
  zr_gzip_install(${PROJECT_SOURCE_DIR}/sim/zrsimd.1 zrsimd.1 ${_man_dir})
endif()
zr_gzip_install(${_pkg}/changelog changelog ${CMAKE_INSTALL_DOCDIR})
install(FILES ${_pkg}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(zr_packaging_files ALL DEPENDS ${_gz_files})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zrconsole)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(ZR_PACKAGE_MAINTAINER "zrconsole developers <packages@zrconsole.example.com>"
    CACHE STRING "The package's Maintainer field")
set(CPACK_PACKAGE_CONTACT "${ZR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "management console of a high-availability cluster domain")
set(CPACK_PACKAGE_DESCRIPTION
    "The desktop console (zrconsole, zlmconsole) that watches and drives a cluster
domain through its agents: resource groups, nodes, processes, addresses,
storage, rules, events and availability history. It comes with zrctl, the
console's operations from the command line for scripts, and zrsimd, a
simulator that plays the agents of a domain on loopback for training and tests.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bubblewrap")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The service's configuration is a conffile; the maintainer scripts reload systemd and restart the
# service on upgrade, stop it on removal.
if(TARGET zrctl)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_pkg}/debian/conffiles ${_pkg}/debian/postinst ${_pkg}/debian/prerm
                                         ${_pkg}/debian/postrm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
