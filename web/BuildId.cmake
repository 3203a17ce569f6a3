# Writes the service worker SITE/sw.js from TEMPLATE with the build id: a digest of FILES (the
# program and the page as served), so that the worker changes exactly when what it caches does.
#   cmake -DTEMPLATE=web/sw.js -DSITE=build/web/site "-DFILES=a;b" -P web/BuildId.cmake
set(digests "")
foreach(file ${FILES})
  file(SHA256 ${file} digest)
  string(APPEND digests ${digest})
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 VELORIN_BUILD)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
