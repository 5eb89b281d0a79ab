# The nginx and echo peers of the HTTP tool, for its tests and benchmarks.
if(NOT TARGET http_peers)
  add_library(http_peers STATIC ${CMAKE_SOURCE_DIR}/tests/peers/HttpPeers.cpp)
  target_include_directories(http_peers PUBLIC ${CMAKE_SOURCE_DIR}/tests/peers)
  target_link_libraries(http_peers PUBLIC Qt6::Core Qt6::Network)
  target_compile_definitions(http_peers PRIVATE LARKSPAN_PEERS_DIR="${CMAKE_SOURCE_DIR}/tests/peers")
endif()
