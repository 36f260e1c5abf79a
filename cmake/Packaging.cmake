# The Debian package: `cmake --build BUILD --target package` makes tovarel_<version>_<arch>.deb of
# what the install rules install. Configured with -DCMAKE_INSTALL_PREFIX=/usr, the build puts the
# module in the multiarch library folder (/usr/lib/x86_64-linux-gnu/tovarel) as Debian does.

# Debian wants manual pages and the changelog compressed, without a time stamp in the gzip header.
function(tovarel_gzip source target)
  execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${target} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${source}")
  endif()
endfunction()

set(packaging ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging})
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${packaging}/changelog @ONLY)
tovarel_gzip(${packaging}/changelog ${packaging}/changelog.gz)
install(FILES ${packaging}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tovarel)

# The manual pages, and what software centres show of the desktop program.
set(pages tovarel-cli)
if(TOVAREL_BUILD_GUI)
  list(APPEND pages tovarel)
  configure_file(${PROJECT_SOURCE_DIR}/resources/io.github.quenvia.Tovarel.metainfo.xml
                 ${packaging}/io.github.quenvia.Tovarel.metainfo.xml @ONLY)
  install(FILES ${packaging}/io.github.quenvia.Tovarel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
foreach(page ${pages})
  configure_file(${PROJECT_SOURCE_DIR}/docs/${page}.1 ${packaging}/${page}.1 COPYONLY)
  tovarel_gzip(${packaging}/${page}.1 ${packaging}/${page}.1.gz)
  install(FILES ${packaging}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovarel)
set(CPACK_PACKAGE_VENDOR Quenvia)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quenvia <support@quenvia.example>")
# A package installs under /usr whatever prefix the build was configured with; the programs find
# their module relative to themselves, so the layout holds either way.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quenvia.example/ovanta/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "take the sound out of Flash movies and Flash video")
# The long description; CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tovarel saves the sound of Flash movies (SWF) and Flash video (FLV) as MP3 or
WAV files: every event sound and stream sound of a movie, in sprites too, and
the audio track of a video. MP3 is copied bit for bit; PCM, ADPCM,
Nellymoser, G.711 and Speex are decoded; AAC is framed as ADTS and converted.

The desktop program converts many movies at once and merges MP3 files; the
command-line program tovarel-cli serves scripts and whole archives, zip, 7z
and tar files included.")
# The libraries the programs and the FFmpeg module link are found by dpkg-shlibdeps. Qt loads the
# platform plugin that draws the windows at run time, so no link names its package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The sound preview plays through Qt Multimedia's GStreamer backend.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
include(CPack)
