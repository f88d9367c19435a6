# Installs the library, its header, the files a consumer finds it with
# (find_package(qvcorrector CONFIG) and pkg-config's qvcorrector.pc), the
# documentation and the folders of the per-machine correlation store.
include(CMakePackageConfigHelpers)

install(TARGETS qvcorrector tinvex
  EXPORT qvcorrectorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/qvcorrector.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES LICENSE README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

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

# The .pc file names the prefix it was installed under; paths below it go
# through ${prefix}, so that --define-variable=prefix moves them all.
foreach(dir IN ITEMS LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(path "${CMAKE_INSTALL_${dir}}")
  else()
    set(path "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
  string(TOLOWER "qv_pc_${dir}" name)
  set(${name} "${path}")
endforeach()
configure_file(cmake/qvcorrector.pc.in ${CMAKE_CURRENT_BINARY_DIR}/qvcorrector.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qvcorrector.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The store's folders, with the modes the library gives them when it makes
# them itself: Vorq readable by all, its db folder writable by all, since
# SQLite makes and removes the journal beside the database file. db has no
# sticky bit: with one, a user could not remove a journal that another
# user's killed process left behind, and fs.protected_regular would keep
# every user but the file's owner from opening the database to write.
install(CODE "set(QV_STORE_FOLDER \"${QV_COMMON_DATA_DIR}/Vorq\")")
install(SCRIPT cmake/install_store_folders.cmake)
