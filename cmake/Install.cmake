# Installs the headers, both libraries, a CMake package (KovPat::kovpat) and kovpat.pc.

include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/KovPat)

set_target_properties(kovpat PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS kovpat kov EXPORT KovPatTargets INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/kov TYPE INCLUDE)

install(EXPORT KovPatTargets NAMESPACE KovPat:: FILE KovPatConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(KovPatConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KovPatConfigVersion.cmake DESTINATION ${package_dir})

# Paths are given from the .pc file's own folder, so that `cmake --install --prefix` can put it anywhere.
file(RELATIVE_PATH pc_to_includedir ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/kovpat.pc.in kovpat.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kovpat.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
