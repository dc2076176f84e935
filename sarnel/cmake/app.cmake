# libpalisor.so and the two host executables.
add_library(palisor SHARED ${SARNEL_SRC}/ZEVOSarnelTool.cpp)
zevo_warnings(palisor)
target_compile_definitions(palisor PRIVATE PALISOR_BUILD)
target_include_directories(palisor PUBLIC ${SARNEL_SRC})
target_link_libraries(palisor PRIVATE Qt5::Widgets)
target_link_options(palisor PRIVATE
    -Wl,--version-script=${SARNEL_SRC}/palisor.map -Wl,--no-undefined)
set_target_properties(palisor PROPERTIES LINK_DEPENDS ${SARNEL_SRC}/palisor.map)

foreach(host zevosarnel zevosarnel-gui)
    if(host STREQUAL "zevosarnel")
        set(_main ${CMAKE_CURRENT_SOURCE_DIR}/host/zevosarnel_main.cpp)
    else()
        set(_main ${CMAKE_CURRENT_SOURCE_DIR}/host/zevosarnel_gui_main.cpp)
    endif()
    add_executable(${host} ${_main})
    zevo_warnings(${host})
    target_link_libraries(${host} PRIVATE palisor)
    # Finds libpalisor.so beside itself.
    set_target_properties(${host} PROPERTIES
        BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
    target_link_options(${host} PRIVATE -Wl,--enable-new-dtags)
endforeach()
