# Install step: makes QV_STORE_FOLDER (0755) and its db folder (0777) under
# DESTDIR. The modes are set whatever the umask; see install.cmake.
foreach(folder IN ITEMS "${QV_STORE_FOLDER}" "${QV_STORE_FOLDER}/db")
  set(staged "$ENV{DESTDIR}${folder}")
  message(STATUS "Installing: ${staged}")
  file(MAKE_DIRECTORY "${staged}")
  set(others_write)
  if(folder MATCHES "/db$")
    set(others_write GROUP_WRITE WORLD_WRITE)
  endif()
  file(CHMOD "${staged}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE ${others_write})
endforeach()
