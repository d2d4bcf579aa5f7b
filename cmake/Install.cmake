include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

get_property(header_dirs GLOBAL PROPERTY ZANTHE_INSTALL_HEADER_DIRS)
foreach(dir IN LISTS header_dirs)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/QLZantheSDK/${dir}
    FILES_MATCHING PATTERN "*.hpp" PATTERN "tests" EXCLUDE)
endforeach()

install(TARGETS zanthe_options ${ZANTHE_LIBRARY_TARGETS} QLZantheSDK
  EXPORT QLZantheSDKTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT QLZantheSDKTargets
  NAMESPACE QLZantheSDK::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QLZantheSDK)

configure_package_config_file(cmake/QLZantheSDKConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/QLZantheSDKConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QLZantheSDK)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/QLZantheSDKConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/QLZantheSDKConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/QLZantheSDKConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QLZantheSDK)

set(ZANTHE_PC_LIBS "")
foreach(t IN LISTS ZANTHE_LIBRARY_TARGETS)
  get_target_property(type ${t} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    list(PREPEND ZANTHE_PC_LIBS "-l${t}")
  endif()
endforeach()
list(JOIN ZANTHE_PC_LIBS " " ZANTHE_PC_LIBS)
# The .pc file finds the prefix from its own place, so an install moved elsewhere or made with
# `cmake --install <build> --prefix <dir>` (which the configure-time prefix never saw) still works.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZANTHE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH pc_to_prefix "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(ZANTHE_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(ZANTHE_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(ZANTHE_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
configure_file(cmake/QLZantheSDK.pc.in ${CMAKE_CURRENT_BINARY_DIR}/QLZantheSDK.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/QLZantheSDK.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The hosts' one include, also at the top of the include directory: #include <QLZantheSDK.hpp>.
install(FILES ${PROJECT_SOURCE_DIR}/legacy/engine/QLZantheSDK.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/QLZantheSDK)

# The backend that hosts built against the installed package authenticate against (the example
# host's in-process backend as a program of its own).
if(TARGET zanthe_sdk_backend)
  install(TARGETS zanthe_sdk_backend RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/examples/data/zones.json
    DESTINATION ${CMAKE_INSTALL_DATADIR}/QLZantheSDK)
  file(RELATIVE_PATH bin_to_data "/prefix/${CMAKE_INSTALL_BINDIR}"
    "/prefix/${CMAKE_INSTALL_DATADIR}/QLZantheSDK")
  target_compile_definitions(zanthe_sdk_backend PRIVATE ZANTHE_BIN_TO_DATA_DIR="${bin_to_data}")
endif()
