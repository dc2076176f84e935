# The transport bar of the editor windows: play controls, time display, editor type switch,
# profiler summary, key-off and parameter dials, with the images of the switch. Built on the
# graphics controls and the deck's dial, so it lives in sarnel_deck.
target_sources(sarnel_deck PRIVATE
    ${SARNEL_SRC}/Transport/EditorTypeWidget.cpp
    ${SARNEL_SRC}/Transport/EditorTypeWidget.h
    ${SARNEL_SRC}/Transport/TransportBar.cpp
    ${SARNEL_SRC}/Transport/TransportBar.h
    ${SARNEL_SRC}/Transport/TransportBarParameters.cpp
    ${SARNEL_SRC}/Transport/TransportBarParameters.h
    ${SARNEL_RESOURCES}/TransportIcons.qrc)

zevo_add_gtest(sarnel_transport_tests QT
    SOURCES
        ${SARNEL_TESTS}/transport/IndicatorsTest.cpp
        ${SARNEL_TESTS}/transport/TransportBarTest.cpp
    LIBS sarnel_app sarnel_deck sarnel_controls sarnel_audio sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_transport_tests)
    target_include_directories(sarnel_transport_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/audio
        ${SARNEL_TESTS}/commands ${SARNEL_TESTS}/workspace ${Qt5Gui_PRIVATE_INCLUDE_DIRS})
endif()
zevo_test_paths(sarnel_transport_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

# The banks and tags panes (in sarnel_app).
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/Browser/BanksBrowserController.cpp
    ${SARNEL_SRC}/Browser/BanksBrowserController.h
    ${SARNEL_SRC}/Browser/TagBrowserController.cpp
    ${SARNEL_SRC}/Browser/TagBrowserController.h)

zevo_add_gtest(sarnel_panes_tests QT
    SOURCES
        ${SARNEL_TESTS}/browser/BanksBrowserTest.cpp
        ${SARNEL_TESTS}/browser/BrowserMenuTestSupport.h
        ${SARNEL_TESTS}/browser/RoutingBrowserTest.cpp
        ${SARNEL_TESTS}/browser/SnapshotsBrowserTest.cpp
        ${SARNEL_TESTS}/browser/TagBrowserTest.cpp
    LIBS sarnel_app sarnel_deck sarnel_controls sarnel_audio sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_panes_tests)
    target_include_directories(sarnel_panes_tests PRIVATE ${SARNEL_TESTS}/browser ${SARNEL_TESTS}/app
        ${SARNEL_TESTS}/audio ${SARNEL_TESTS}/commands)
endif()
zevo_test_paths(sarnel_panes_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

# The routing panes: buses and VCAs, with the rows of the mixer's strips (in sarnel_app).
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/Browser/BusesBrowserController.cpp
    ${SARNEL_SRC}/Browser/BusesBrowserController.h
    ${SARNEL_SRC}/Browser/MixerItemAdapters.cpp
    ${SARNEL_SRC}/Browser/MixerItemAdapters.h
    ${SARNEL_SRC}/Browser/SnapshotsBrowserController.cpp
    ${SARNEL_SRC}/Browser/SnapshotsBrowserController.h
    ${SARNEL_SRC}/Browser/VCABrowserController.cpp
    ${SARNEL_SRC}/Browser/VCABrowserController.h)
