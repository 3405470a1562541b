# The splash and About window's picture, compiled into qm_shell.
target_sources(qm_shell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/resources/splash.qrc)
