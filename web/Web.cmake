# The web build (emcmake): the core and the web host compiled to WebAssembly, with the C libraries
# the core uses compiled from their Debian sources (tools/debian-source fetches them into
# VELORIN_WEB_SOURCES), and the page around it. The shipped data files are built in. The result
# is build-dir/site: a folder of static files that any static web host can serve.

enable_language(C)
set(VELORIN_WEB_SOURCES "" CACHE PATH
  "Folder with the unpacked Debian sources of zlib, libpng1.6, giflib, erfa and libnova")
foreach(package zlib libpng1.6 giflib erfa libnova)
  if(NOT EXISTS ${VELORIN_WEB_SOURCES}/${package}/.unpacked)
    message(FATAL_ERROR "${VELORIN_WEB_SOURCES}/${package} is missing: build with tools/build-web")
  endif()
endforeach()

# A library of C sources compiled as they are (their own warnings are not ours).
function(velorin_c_library name include)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} SYSTEM PUBLIC ${include})
  target_compile_options(${name} PRIVATE -w)
endfunction()

set(zlib ${VELORIN_WEB_SOURCES}/zlib)
velorin_c_library(velorin_zlib ${zlib}
  ${zlib}/adler32.c ${zlib}/compress.c ${zlib}/crc32.c ${zlib}/deflate.c ${zlib}/gzclose.c
  ${zlib}/gzlib.c ${zlib}/gzread.c ${zlib}/gzwrite.c ${zlib}/infback.c ${zlib}/inffast.c
  ${zlib}/inflate.c ${zlib}/inftrees.c ${zlib}/trees.c ${zlib}/uncompr.c ${zlib}/zutil.c)
target_compile_definitions(velorin_zlib PRIVATE HAVE_UNISTD_H)

set(png ${VELORIN_WEB_SOURCES}/libpng1.6)
configure_file(${png}/scripts/pnglibconf.h.prebuilt ${CMAKE_BINARY_DIR}/png/pnglibconf.h COPYONLY)
velorin_c_library(velorin_png ${png}
  ${png}/png.c ${png}/pngerror.c ${png}/pngget.c ${png}/pngmem.c ${png}/pngpread.c
  ${png}/pngread.c ${png}/pngrio.c ${png}/pngrtran.c ${png}/pngrutil.c ${png}/pngset.c
  ${png}/pngtrans.c ${png}/pngwio.c ${png}/pngwrite.c ${png}/pngwtran.c ${png}/pngwutil.c)
target_include_directories(velorin_png SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/png)
target_link_libraries(velorin_png PUBLIC velorin_zlib)

set(gif ${VELORIN_WEB_SOURCES}/giflib)
velorin_c_library(velorin_gif ${gif}
  ${gif}/dgif_lib.c ${gif}/egif_lib.c ${gif}/gifalloc.c ${gif}/gif_err.c ${gif}/gif_font.c
  ${gif}/gif_hash.c ${gif}/openbsd-reallocarray.c ${gif}/quantize.c)

# Only pictures are made with these: small code matters more than fast code.
foreach(library velorin_zlib velorin_png velorin_gif)
  target_compile_options(${library} PRIVATE -Oz)
endforeach()

set(erfa ${VELORIN_WEB_SOURCES}/erfa/src)
file(GLOB erfa_sources ${erfa}/*.c)
list(FILTER erfa_sources EXCLUDE REGEX "/(t_erfa_c|erfaversion)\\.c$")
velorin_c_library(velorin_erfa ${erfa} ${erfa_sources})

set(nova ${VELORIN_WEB_SOURCES}/libnova/src)
file(GLOB nova_sources ${nova}/*.c)
list(FILTER nova_sources EXCLUDE REGEX "/misc\\.c$")  # Windows-only parsing helpers
velorin_c_library(velorin_nova ${nova} ${nova_sources})
file(WRITE ${CMAKE_BINARY_DIR}/nova/config.h "")
target_include_directories(velorin_nova PRIVATE ${CMAKE_BINARY_DIR}/nova)
target_compile_definitions(velorin_nova PRIVATE
  HAVE_ROUND HAVE_COSL HAVE_SINL HAVE_ACOSL HAVE_ASINL HAVE_ATAN2L)
# The page's ephemerides compute a day of events at a key press: small code matters there too.
foreach(library velorin_erfa velorin_nova)
  target_compile_options(${library} PRIVATE -Oz)
endforeach()

# The console fonts are compiled in as in the native build, by the same tool, here run by node
# with the machine's files at hand.
set(VELORIN_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH
  "Folder with Uni2-VGA8.psf.gz and Uni2-VGA14.psf.gz (Debian: console-setup-linux)")
set(VELORIN_FONT8 ${VELORIN_CONSOLE_FONTS}/Uni2-VGA8.psf.gz)
set(VELORIN_FONT14 ${VELORIN_CONSOLE_FONTS}/Uni2-VGA14.psf.gz)
add_executable(velorin_glyph_tables tools/glyphs/glyph_tables.cpp tools/glyphs/PsfFont.cpp
  src/ega/Font.cpp src/text/Cp437.cpp src/text/FatalError.cpp)
target_include_directories(velorin_glyph_tables PRIVATE src)
target_link_libraries(velorin_glyph_tables PRIVATE velorin_zlib)
target_link_options(velorin_glyph_tables PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sSINGLE_FILE=1
  -sALLOW_MEMORY_GROWTH=1)
set(VELORIN_GLYPHS_CPP ${CMAKE_BINARY_DIR}/generated/BuiltinGlyphs.cpp)
add_custom_command(OUTPUT ${VELORIN_GLYPHS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND node $<TARGET_FILE:velorin_glyph_tables> ${VELORIN_FONT8} ${VELORIN_FONT14}
    ${VELORIN_GLYPHS_CPP}
  DEPENDS velorin_glyph_tables ${VELORIN_FONT8} ${VELORIN_FONT14}
  COMMENT "Compiling in the console fonts"
  VERBATIM)

# JavaScript exceptions: wasm exceptions together with ASYNCIFY break binaryen here.
add_compile_options(-fexceptions)

# The same layers as the native build, over the libraries compiled above; the web host needs
# neither the subcommands nor the headless host.
set(VELORIN_PNG velorin_png velorin_zlib)
set(VELORIN_GIF velorin_gif)
set(VELORIN_ERFA velorin_erfa)
set(VELORIN_NOVA velorin_nova)
set(VELORIN_NOVA_INCLUDE ${nova})
include(src/Layers.cmake)
set_target_properties(velorin_cli velorin_headless PROPERTIES EXCLUDE_FROM_ALL ON)

file(GLOB VELORIN_WEB_HOST_SOURCES CONFIGURE_DEPENDS src/hosts/web/*.cpp)
add_executable(velorin_web ${VELORIN_WEB_HOST_SOURCES})
velorin_layer_view(velorin_web LAYERS commands program pictures ega files observing text
  FOLDERS hosts/web)

set(VELORIN_SITE ${CMAKE_BINARY_DIR}/site)
set(VELORIN_SHIPPED ${CMAKE_SOURCE_DIR}/data/VELORIN5.DAT ${CMAKE_SOURCE_DIR}/data/tracks.csv
  ${CMAKE_SOURCE_DIR}/data/velorin5.cfg)
set(embedded)
foreach(file ${VELORIN_SHIPPED})
  get_filename_component(name ${file} NAME)
  list(APPEND embedded "SHELL:--embed-file ${file}@/shipped/${name}")
endforeach()
# Code that never waits for the page, though ASYNCIFY would instrument it for its calls through
# pointers and its exceptions (which go through JavaScript): the C libraries, the standard
# library's strings, locales, streams, paths and allocation, and the C library's number
# formatting and reading. None of it calls back into the program. A space is written '.'.
set(VELORIN_NEVER_WAITS
  png_* deflate* _tr_* zcalloc zcfree EGif* Gif*
  std::__2::basic_string* std::__2::locale* std::__2::money_* std::__2::moneypunct*
  std::__2::time_* std::__2::__time_* std::__2::num_* std::__2::__num_* std::__2::numpunct*
  std::__2::ctype* std::__2::codecvt* std::__2::collate* std::__2::messages*
  std::__2::basic_istream* std::__2::basic_ostream* std::__2::basic_ios*
  std::__2::basic_streambuf* std::__2::basic_istringstream*
  virtual.thunk.to.std::* std::__2::__fs::* std::__2::allocator* operator.new*
  dlmalloc dlfree emmalloc* __cxx_global_array_dtor* printf_core fmt_fp vsscanf __floatscan strtod
  # The searches and ephemerides of the observing and time layers, which know no host.
  velorin::addTrackRow* velorin::daysOutsideTrack* velorin::earthHeliocentric_au*
  velorin::extrapolationMark* velorin::featureLongitudeAt* velorin::featureTransits*
  velorin::findTrack* velorin::isObservable* velorin::jupiterHeliocentric_au*
  velorin::jupiterNorthPole* velorin::meridianCrossings* velorin::moonDiskMarks*
  velorin::moonEventCode* velorin::moonEvents* velorin::moonJovicentric_km*
  velorin::moonMeanMotion* velorin::moonName* velorin::moonNumeral* velorin::moonRadius_km*
  velorin::mutualEventCode* velorin::mutualEvents* velorin::nightSky* velorin::parseSite*
  velorin::parseTracks* velorin::preciseCentralMeridians* velorin::siteAltitudes*
  velorin::trackLongitude* velorin::ttDaysFromJ2000* velorin::ttMinusUtc_s*
  velorin::withinPreciseSpan* velorin::PreciseMeridianSpan::* velorin::SiteAltitudeSpan::*
  # Drawing on a page, text, numbers and pictures in memory: the floor, below the host interface.
  # (Not what writes files: a file is synced to the disk, and the page's sync is a wait.)
  velorin::drawCircle* velorin::drawGlyph* velorin::drawGlyphs* velorin::drawLine*
  velorin::floodFill* velorin::fontForCellHeight* velorin::textDump* velorin::textGridFor*
  velorin::ellipseAxes* velorin::diskHalfWidth* velorin::diskRow* velorin::projectOnDisk*
  velorin::formatPlainNumber* velorin::formatWithMask* velorin::fromChars* velorin::parseNumber*
  velorin::roundHalfEven* velorin::toCharsScientific* velorin::trimmed* velorin::terminalSafe*
  velorin::quotedWord* velorin::cp437ToUnicode* velorin::cp437ToUtf8* velorin::unicodeToCp437*
  velorin::utf8ToCp437* velorin::decodeUtf8*
  velorin::describe* velorin::pagePng* velorin::pageToRgb*
  velorin::Page::* velorin::Font::* velorin::ItemReader::*
  velorin::FatalError::* velorin::FrameTracker::*
  velorin::FrameChanges::* velorin::GifLzwEncoder::*
  velorin::NutationSteps::* velorin::TrackIndex::* velorin::FeatureTracks::*
  velorin::*::Parser::*
  # The page's clock and the clock option read on it.
  velorin::pageLocalTimeAt* velorin::pageClockNow* velorin::parseClockOption*)
list(JOIN VELORIN_NEVER_WAITS , never_waits)
# The final optimisation and the allocator for size: the page's program spends a few milliseconds
# a frame at most, and the download is what a phone at the telescope waits for.
target_link_options(velorin_web PRIVATE
  -fexceptions
  -Oz
  -sMALLOC=emmalloc
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  "SHELL:-sASYNCIFY_REMOVE=[${never_waits}]"
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -lidbfs.js
  "SHELL:-sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency,UTF8ToString]"
  "SHELL:-sEXPORTED_FUNCTIONS=[_main,_malloc,_free,_velorinCp437,_velorinCheckFile,_velorinSavePicture,_velorinStartRecording,_velorinStopRecording]"
  ${embedded})
set_property(TARGET velorin_web APPEND PROPERTY LINK_DEPENDS
  ${VELORIN_SHIPPED})
set_target_properties(velorin_web PROPERTIES OUTPUT_NAME velorin SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${VELORIN_SITE})

# The page itself, copied beside the program at every build, and its service worker, which
# carries a digest of everything it caches.
set(VELORIN_PAGE_FILES index.html page.js page.css manifest.webmanifest icons/32.png
  icons/192.png icons/512.png)
set(copies)
set(page_sources)
foreach(name ${VELORIN_PAGE_FILES})
  list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different
    ${CMAKE_SOURCE_DIR}/web/${name} ${VELORIN_SITE}/${name})
  list(APPEND page_sources ${CMAKE_SOURCE_DIR}/web/${name})
endforeach()
add_custom_target(velorin_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELORIN_SITE}/icons ${copies})
set(served ${page_sources} ${VELORIN_SITE}/velorin.js ${VELORIN_SITE}/velorin.wasm)
add_custom_command(OUTPUT ${VELORIN_SITE}/sw.js
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js -DSITE=${VELORIN_SITE}
    "-DFILES=${served}" -P ${CMAKE_SOURCE_DIR}/web/BuildId.cmake
  DEPENDS velorin_web ${page_sources} ${CMAKE_SOURCE_DIR}/web/sw.js
    ${CMAKE_SOURCE_DIR}/web/BuildId.cmake
  COMMENT "Writing the service worker"
  VERBATIM)
add_custom_target(velorin_service_worker ALL DEPENDS ${VELORIN_SITE}/sw.js)
add_dependencies(velorin_service_worker velorin_page)
