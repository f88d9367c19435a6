# Installs the library, its header and the files a consumer finds it with:
# find_package(qvcorrector CONFIG) and pkg-config's qvcorrector.pc.
include(CMakePackageConfigHelpers)

install(TARGETS qvcorrector tinvex
  EXPORT qvcorrectorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/qvcorrector.h tinvex/tinvex.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(qv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/qvcorrector)
install(EXPORT qvcorrectorTargets
  NAMESPACE qvcorrector::
  DESTINATION ${qv_cmake_dir})
configure_package_config_file(cmake/qvcorrectorConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/qvcorrectorConfig.cmake
  INSTALL_DESTINATION ${qv_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qvcorrectorConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/qvcorrectorConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/qvcorrectorConfigVersion.cmake
  DESTINATION ${qv_cmake_dir})

# The .pc file finds the prefix from its own place, so an install with
# --prefix elsewhere stays usable.
file(RELATIVE_PATH qv_pc_to_prefix "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(cmake/qvcorrector.pc.in ${CMAKE_CURRENT_BINARY_DIR}/qvcorrector.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qvcorrector.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
