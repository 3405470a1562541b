# The find dialog's clip: Search.avi, written by our own generator into the program's folder
# (the folder where `quillmark` is built); installed into the shared data folder, where the
# installed program looks after its own folder.
add_executable(qm_make_search_clip ${CMAKE_CURRENT_LIST_DIR}/clip/MakeSearchClip.cpp)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/Search.avi
  COMMAND qm_make_search_clip ${CMAKE_BINARY_DIR}/Search.avi
  DEPENDS qm_make_search_clip
  COMMENT "Writing the find dialog's clip")
add_custom_target(search_clip ALL DEPENDS ${CMAKE_BINARY_DIR}/Search.avi)
install(FILES ${CMAKE_BINARY_DIR}/Search.avi DESTINATION ${CMAKE_INSTALL_DATADIR}/quillmark)
