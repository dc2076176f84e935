# The runtime manager: lifecycle, the services it starts, creation family and tool operations (zevo_runtime).
file(GLOB ZEVO_MANAGER_SOURCES CONFIGURE_DEPENDS ${RUNTIME_SRC}/manager/*.cpp)
target_sources(zevo_runtime PRIVATE ${ZEVO_MANAGER_SOURCES})
target_include_directories(zevo_runtime PUBLIC ${RUNTIME_SRC}/manager)
