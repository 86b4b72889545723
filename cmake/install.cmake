# `cmake --install build [--prefix DIR]`: the program, the resources it fills
# a user's program folder from (with the workbook template the build makes),
# and the desktop menu entry with its icon. The installed program finds its
# resources in ../share/vantrell beside its bin folder.
install(TARGETS vantrell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vantrell-xlsx LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vantrell)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vantrell)
install(FILES ${VT_GENERATED_DIR}/CBoox.xls ${VT_GENERATED_DIR}/vantboox.ixi
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vantrell)
install(FILES ${CMAKE_SOURCE_DIR}/resources/vantrell.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/vantrell.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
