# The program's layers, one static library each, bottom to top. A layer compiles with an include
# folder of its own (build/layers/NAME) that holds links to its own source folders and to those of
# the layers it uses, and nothing else: an #include of a layer above, or of one it does not use,
# names a file that is not there and fails to compile. Shared by the native and the web build;
# the caller sets VELORIN_PNG, VELORIN_GIF, VELORIN_ERFA and VELORIN_NOVA to the libraries (and
# VELORIN_NOVA_INCLUDE to libnova's include folder) and VELORIN_GLYPHS_CPP to the generated glyphs.

set(VELORIN_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)

# velorin_layer(NAME FOLDERS folder... [USES layer...] [LIBS library...] [EXTRA source...])
# FOLDERS are below src/.
function(velorin_layer name)
  cmake_parse_arguments(LAYER "" "" "FOLDERS;USES;LIBS;EXTRA" ${ARGN})
  set(folders ${LAYER_FOLDERS})
  foreach(used ${LAYER_USES})
    get_property(usedFolders GLOBAL PROPERTY VELORIN_LAYER_FOLDERS_${used})
    if(NOT usedFolders)
      message(FATAL_ERROR "layer ${name} uses ${used}, which is not defined below it")
    endif()
    list(APPEND folders ${usedFolders})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set_property(GLOBAL PROPERTY VELORIN_LAYER_FOLDERS_${name} ${folders})

  set(view ${VELORIN_LAYERS_DIR}/${name})
  file(REMOVE_RECURSE ${view})
  foreach(folder ${folders})
    get_filename_component(parent ${view}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()

  # Every header of the layer is compiled once in the layer's own view too, so a header-only
  # layer, or a header no source of its layer includes, cannot include upwards either.
  set(sources ${LAYER_EXTRA})
  set(headerProbe "// Generated: every header of layer ${name}.\n")
  foreach(folder ${LAYER_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND sources ${found})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
      ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    foreach(header ${headers})
      string(APPEND headerProbe "#include \"${header}\"\n")
    endforeach()
  endforeach()
  set(headerSource ${VELORIN_LAYERS_DIR}/${name}-headers.cpp)
  file(CONFIGURE OUTPUT ${headerSource} CONTENT "${headerProbe}")
  list(APPEND sources ${headerSource})
  set(target velorin_${name})
  set(uses)
  foreach(used ${LAYER_USES})
    list(APPEND uses velorin_${used})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PRIVATE ${view})
  target_link_libraries(${target} PUBLIC ${uses} ${LAYER_LIBS})
  # Position-independent, since the window module takes its own copy of the layers it uses;
  # nothing in them is interposed, so calls within them stay as direct as in a program.
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(NOT EMSCRIPTEN)
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  endif()
endfunction()

# A target above the layers (an entry point, a host module, the tests):
# velorin_layer_view(TARGET LAYERS layer... [FOLDERS folder...]) links the layers and lets the
# target see their folders and its own FOLDERS (below src/).
function(velorin_layer_view target)
  cmake_parse_arguments(VIEW "" "" "LAYERS;FOLDERS" ${ARGN})
  set(folders ${VIEW_FOLDERS})
  foreach(used ${VIEW_LAYERS})
    get_property(usedFolders GLOBAL PROPERTY VELORIN_LAYER_FOLDERS_${used})
    list(APPEND folders ${usedFolders})
    target_link_libraries(${target} PRIVATE velorin_${used})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(view ${VELORIN_LAYERS_DIR}/target-${target})
  file(REMOVE_RECURSE ${view})
  foreach(folder ${folders})
    get_filename_component(parent ${view}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${view})
endfunction()

# The floor.
velorin_layer(text FOLDERS text)
velorin_layer(files FOLDERS files USES text)
velorin_layer(ega FOLDERS ega USES files text EXTRA ${VELORIN_GLYPHS_CPP})
velorin_layer(pictures FOLDERS pictures USES ega files LIBS ${VELORIN_PNG} ${VELORIN_GIF})
# The program's values and computations.
velorin_layer(state FOLDERS state USES text)
velorin_layer(time FOLDERS time LIBS ${VELORIN_ERFA} ${VELORIN_NOVA})
target_include_directories(velorin_time PRIVATE ${VELORIN_NOVA_INCLUDE})
velorin_layer(observing FOLDERS observing USES state text time LIBS ${VELORIN_ERFA})
# The record every routine takes, then what is drawn, then what changes it.
velorin_layer(program FOLDERS program USES ega observing state)
velorin_layer(view FOLDERS view USES program ega observing text time)
velorin_layer(screens FOLDERS screens USES view program observing text time)
velorin_layer(commands FOLDERS commands
  USES screens view program pictures ega files observing state text time)
velorin_layer(cli FOLDERS cli USES commands program ega observing text time)
# The headless host: the key script player of the tests and batch runs.
velorin_layer(headless FOLDERS hosts/headless
  USES commands program pictures ega observing state text)
