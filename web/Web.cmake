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

# The console fonts are compiled in as in the native build, by the same tool, here run by node
# with the machine's files at hand.
set(VELORIN_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH
  "Folder with Uni2-VGA8.psf.gz and Uni2-VGA14.psf.gz (Debian: console-setup-linux)")
set(VELORIN_FONT8 ${VELORIN_CONSOLE_FONTS}/Uni2-VGA8.psf.gz)
set(VELORIN_FONT14 ${VELORIN_CONSOLE_FONTS}/Uni2-VGA14.psf.gz)
add_executable(velorin_glyph_tables tools/glyph_tables.cpp src/platform/Font.cpp
  src/platform/FatalError.cpp)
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

file(GLOB_RECURSE VELORIN_WEB_CORE_SOURCES CONFIGURE_DEPENDS src/*.cpp)
list(FILTER VELORIN_WEB_CORE_SOURCES EXCLUDE REGEX "/src/platform/(sdl|window)/|/src/main\\.cpp$")
add_executable(velorin_web ${VELORIN_WEB_CORE_SOURCES} ${VELORIN_GLYPHS_CPP})
target_include_directories(velorin_web PRIVATE src)
target_link_libraries(velorin_web PRIVATE velorin_png velorin_zlib velorin_gif velorin_erfa velorin_nova)
target_compile_definitions(velorin_web PRIVATE VELORIN_VERSION="${PROJECT_VERSION}")

set(VELORIN_SITE ${CMAKE_BINARY_DIR}/site)
set(VELORIN_SHIPPED ${CMAKE_SOURCE_DIR}/data/VELORIN5.DAT ${CMAKE_SOURCE_DIR}/data/tracks.csv
  ${CMAKE_SOURCE_DIR}/data/velorin5.cfg)
set(embedded)
foreach(file ${VELORIN_SHIPPED})
  get_filename_component(name ${file} NAME)
  list(APPEND embedded "SHELL:--embed-file ${file}@/shipped/${name}")
endforeach()
target_link_options(velorin_web PRIVATE
  -fexceptions
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  # The C libraries never wait: their calls through pointers need none of ASYNCIFY's code.
  "SHELL:-sASYNCIFY_REMOVE=[png_*,deflate*,_tr_*,zcalloc,zcfree,EGif*,Gif*]"
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -lidbfs.js
  "SHELL:-sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency]"
  "SHELL:-sEXPORTED_FUNCTIONS=[_main,_malloc,_free,_velorinCp437,_velorinSavePicture,_velorinStartRecording,_velorinStopRecording]"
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
