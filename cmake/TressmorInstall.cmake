# Where an install puts everything. Every destination is relative to the
# install prefix (GNUInstallDirs), so `cmake --install build --prefix P` puts
# everything under P and DESTDIR is honoured; the Debian package (CPack, in
# TressmorPackage.cmake) is made from the same rules.
#
# A plug-in edition has two places, both registered by one call of
# tressmor_install_edition:
#   - the system place, <prefix>/lib/<format> (/usr/local/lib/vst by default,
#     /usr/lib/vst in the package), in every install and in the package;
#   - the per-user place, <prefix>/.<format>, for an install with the home
#     folder as prefix: `cmake --install build --prefix ~ --component user`
#     gives ~/.vst/Tressmor.so and ~/.lv2/Tressmor.lv2. This component is left
#     out of every other install and of the package.
include(GNUInstallDirs)
# The documentation folder takes the package's name, not the project's.
set(TRESSMOR_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tressmor)

# tressmor_install_edition(FORMAT vst TARGETS Tressmor)
#   -> lib/vst/Tressmor.so, .vst/Tressmor.so
# tressmor_install_edition(FORMAT lv2 BUNDLE Tressmor.lv2 TARGETS TressmorLV2 TressmorLV2UI)
# tressmor_install_edition(FORMAT lv2 BUNDLE Tressmor.lv2 FILES manifest.ttl ...)
#   -> lib/lv2/Tressmor.lv2/..., .lv2/Tressmor.lv2/...
# tressmor_install_edition(FORMAT clap FILES ${dir}/Tressmor.clap)
#   -> lib/clap/Tressmor.clap, .clap/Tressmor.clap
# tressmor_install_edition(FORMAT vst3 DIRECTORY ${dir}/Tressmor.vst3)
#   -> lib/vst3/Tressmor.vst3/, .vst3/Tressmor.vst3/
# A call may name TARGETS, FILES and DIRECTORY together; BUNDLE puts them in a
# folder of that name inside the format's folder.
function(tressmor_install_edition)
  cmake_parse_arguments(ARG "" "FORMAT;BUNDLE" "TARGETS;FILES;DIRECTORY" ${ARGN})
  if(NOT ARG_FORMAT)
    message(FATAL_ERROR "tressmor_install_edition: FORMAT is required")
  endif()
  set(inside "")
  if(ARG_BUNDLE)
    set(inside "/${ARG_BUNDLE}")
  endif()
  set(system_place lib/${ARG_FORMAT}${inside})
  set(user_place .${ARG_FORMAT}${inside})
  foreach(place system user)
    set(destination ${${place}_place})
    set(options COMPONENT plugins)
    if(place STREQUAL "user")
      set(options COMPONENT user EXCLUDE_FROM_ALL)
    endif()
    if(ARG_TARGETS)
      # Plug-in modules are loaded, never run: no execute bits.
      install(TARGETS ${ARG_TARGETS} LIBRARY DESTINATION ${destination}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ ${options})
    endif()
    if(ARG_FILES)
      install(FILES ${ARG_FILES} DESTINATION ${destination} ${options})
    endif()
    if(ARG_DIRECTORY)
      install(DIRECTORY ${ARG_DIRECTORY} DESTINATION ${destination} ${options})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TRESSMOR_INSTALLED_FORMATS ${ARG_FORMAT})
endfunction()

# A command-line tool: <prefix>/bin, with its manual page in <prefix>/share/man/man1.
function(tressmor_install_tool target manual_page)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
endfunction()

# The manual page of a tool, made from its own --help at build time (help2man),
# so that it never tells other options than the tool takes; compressed as
# Debian keeps manual pages. Sets <target>_MANUAL_PAGE to the file.
find_program(TRESSMOR_HELP2MAN help2man REQUIRED)
find_program(TRESSMOR_GZIP gzip REQUIRED)
set(TRESSMOR_MANUAL_DATE 1798848000)  # the date the pages show, fixed so that every build makes the same bytes
function(tressmor_manual_page target summary)
  set(page ${PROJECT_BINARY_DIR}/man/${target}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TRESSMOR_MANUAL_DATE} ${TRESSMOR_HELP2MAN} --no-info --no-discard-stderr --section=1
            --version-string=${PROJECT_VERSION} --name=${summary} --output=${page} $<TARGET_FILE:${target}>
    COMMAND ${TRESSMOR_GZIP} -9nf ${page}
    DEPENDS ${target}
    COMMENT "Writing the manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}-manual ALL DEPENDS ${page}.gz)
  set(${target}_MANUAL_PAGE ${page}.gz PARENT_SCOPE)
endfunction()
