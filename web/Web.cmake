# The web build (emcmake): the core and the web host compiled to WebAssembly, with the C libraries
# the core uses compiled from their Debian sources (tools/debian-source fetches them into
# VELORIN_WEB_SOURCES), and the page around it. The result is build-dir/site: a folder of static
# files that any static web host can serve.

enable_language(C)
set(VELORIN_WEB_SOURCES "" CACHE PATH "Folder with the unpacked Debian sources of zlib and libpng1.6")
foreach(package zlib libpng1.6)
  if(NOT EXISTS ${VELORIN_WEB_SOURCES}/${package}/.unpacked)
    message(FATAL_ERROR "${VELORIN_WEB_SOURCES}/${package} is missing: build with tools/build-web")
  endif()
endforeach()

set(zlib ${VELORIN_WEB_SOURCES}/zlib)
add_library(velorin_zlib STATIC
  ${zlib}/adler32.c ${zlib}/compress.c ${zlib}/crc32.c ${zlib}/deflate.c ${zlib}/gzclose.c
  ${zlib}/gzlib.c ${zlib}/gzread.c ${zlib}/gzwrite.c ${zlib}/infback.c ${zlib}/inffast.c
  ${zlib}/inflate.c ${zlib}/inftrees.c ${zlib}/trees.c ${zlib}/uncompr.c ${zlib}/zutil.c)
target_include_directories(velorin_zlib SYSTEM PUBLIC ${zlib})
target_compile_options(velorin_zlib PRIVATE -w)
target_compile_definitions(velorin_zlib PRIVATE HAVE_UNISTD_H)

set(png ${VELORIN_WEB_SOURCES}/libpng1.6)
configure_file(${png}/scripts/pnglibconf.h.prebuilt ${CMAKE_BINARY_DIR}/png/pnglibconf.h COPYONLY)
add_library(velorin_png STATIC
  ${png}/png.c ${png}/pngerror.c ${png}/pngget.c ${png}/pngmem.c ${png}/pngpread.c
  ${png}/pngread.c ${png}/pngrio.c ${png}/pngrtran.c ${png}/pngrutil.c ${png}/pngset.c
  ${png}/pngtrans.c ${png}/pngwio.c ${png}/pngwrite.c ${png}/pngwtran.c ${png}/pngwutil.c)
target_include_directories(velorin_png SYSTEM PUBLIC ${png} ${CMAKE_BINARY_DIR}/png)
target_compile_options(velorin_png PRIVATE -w)
target_link_libraries(velorin_png PUBLIC velorin_zlib)

# JavaScript exceptions: wasm exceptions together with ASYNCIFY break binaryen here.
add_compile_options(-fexceptions)

file(GLOB_RECURSE VELORIN_WEB_CORE_SOURCES CONFIGURE_DEPENDS src/*.cpp)
list(FILTER VELORIN_WEB_CORE_SOURCES EXCLUDE REGEX "/src/platform/sdl/|/src/main\\.cpp$")
add_executable(velorin_web ${VELORIN_WEB_CORE_SOURCES})
target_include_directories(velorin_web PRIVATE src)
target_link_libraries(velorin_web PRIVATE velorin_png velorin_zlib)
target_compile_definitions(velorin_web PRIVATE VELORIN_VERSION="${PROJECT_VERSION}")

set(VELORIN_SITE ${CMAKE_BINARY_DIR}/site)
set(VELORIN_FONTS /usr/share/consolefonts/Uni2-VGA8.psf.gz /usr/share/consolefonts/Uni2-VGA14.psf.gz)
set(VELORIN_SHIPPED ${CMAKE_SOURCE_DIR}/data/VELORIN5.DAT ${CMAKE_SOURCE_DIR}/data/tracks.csv
  ${CMAKE_SOURCE_DIR}/data/velorin5.cfg)
set(embedded)
foreach(font ${VELORIN_FONTS})
  list(APPEND embedded "SHELL:--embed-file ${font}@${font}")
endforeach()
foreach(file ${VELORIN_SHIPPED})
  get_filename_component(name ${file} NAME)
  list(APPEND embedded "SHELL:--embed-file ${file}@/shipped/${name}")
endforeach()
target_link_options(velorin_web PRIVATE
  -fexceptions
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -lidbfs.js
  "SHELL:-sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency]"
  "SHELL:-sEXPORTED_FUNCTIONS=[_main,_malloc,_free,_velorinCp437]"
  ${embedded})
set_property(TARGET velorin_web APPEND PROPERTY LINK_DEPENDS
  ${VELORIN_FONTS} ${VELORIN_SHIPPED})
set_target_properties(velorin_web PROPERTIES OUTPUT_NAME velorin SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${VELORIN_SITE})

# The page itself, copied beside the program at every build.
set(VELORIN_PAGE_FILES index.html page.js page.css)
set(copies)
foreach(name ${VELORIN_PAGE_FILES})
  list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different
    ${CMAKE_SOURCE_DIR}/web/${name} ${VELORIN_SITE}/${name})
endforeach()
add_custom_target(velorin_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELORIN_SITE} ${copies})
