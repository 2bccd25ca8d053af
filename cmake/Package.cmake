# The portable ZIP a Windows user downloads: "cpack -G ZIP" in the build folder gives
# FerroQuill-<version>-win64.zip with ferroquill.exe (the desktop program) and its Help.htm,
# fqscan.exe, fqsig.exe, DataBases\main.av, an empty ModulesAPI\ for plug-in DLLs, and a
# README.txt for Windows users, with the CR LF line ends that every Windows editor shows (its
# source keeps LF; a UTF-8 byte-order mark lets older Notepads show its Russian names).
install(TARGETS fqscan fqsig RUNTIME DESTINATION .)
if(TARGET ferroquill)
  install(TARGETS ferroquill RUNTIME DESTINATION .)
  install(FILES ${FQ_PROGRAM_DIR}/Help.htm DESTINATION .)
endif()
install(FILES ${FQ_PROGRAM_DIR}/DataBases/main.av DESTINATION DataBases)
install(DIRECTORY DESTINATION ModulesAPI)
configure_file(${CMAKE_SOURCE_DIR}/docs/README-Windows.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME FerroQuill)
set(CPACK_PACKAGE_FILE_NAME FerroQuill-${PROJECT_VERSION}-win64)
include(CPack)
