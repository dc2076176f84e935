# Control surfaces (part of sarnel_app): assignments, bindings and their tree of modes, the
# per-surface edit state and the bindings controller.
set(_surfaces_sources
    ControlSurface ControlSurfaceAssignment ControlSurfaceBinding ControlSurfaceBindingsController
    ControlSurfaceDefaultBindings ControlSurfaceDevice ControlSurfaceEditState DoubleBufferedString
    MackieControlSurfaceDevice MidiControlSurfaceAssignment MidiControlSurfaceProtocol
    MidiPortComboBox)
# The strips' displays and the binding overlay.
list(APPEND _surfaces_sources MackieStripData ControlSurfaceBindable ControlSurfaceBindingView
    ControlSurfaceBindingViewItems)
set(_surfaces_files)
foreach(_name ${_surfaces_sources})
    list(APPEND _surfaces_files ${SARNEL_SRC}/ControlSurfaces/${_name}.cpp ${SARNEL_SRC}/ControlSurfaces/${_name}.h)
endforeach()
target_sources(sarnel_app PRIVATE ${_surfaces_files})
# The built-in layout: links, link groups, view delegates and object lists, the property,
# transport, selection, text, metering and layout delegates; OSC and TouchOSC; the settings page.
set(_surfaces_layout_sources
    ControlSurfaceLink LinkGroup ControlSurfaceViewDelegateObjectList
    PropertyBindingDelegate ParameterBindingDelegate SelectionBindingDelegate StringBindingDelegate
    MeteringBindingDelegate LayoutBindingDelegates OscMessage OscTransport OscControlSurfaceProtocol
    OscControlSurfaceAssignment TouchOscControlSurfaceDevice)
set(_surfaces_layout_files ${SARNEL_SRC}/ControlSurfaces/ControlSurfaceWindowDelegate.h)
foreach(_name ${_surfaces_layout_sources})
    list(APPEND _surfaces_layout_files
        ${SARNEL_SRC}/ControlSurfaces/${_name}.cpp ${SARNEL_SRC}/ControlSurfaces/${_name}.h)
endforeach()
target_sources(sarnel_app PRIVATE ${_surfaces_layout_files})
# MIDI ports run over ALSA rawmidi; the layer needs nothing of the tool but Qt Core, so its
# tests (the ones with threads) build alone, also under ThreadSanitizer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
set(_midi_files)
foreach(_name MidiDeviceLayer MidiMessage MidiPorts)
    list(APPEND _midi_files ${SARNEL_SRC}/ControlSurfaces/${_name}.cpp ${SARNEL_SRC}/ControlSurfaces/${_name}.h)
endforeach()
add_library(sarnel_midi STATIC ${_midi_files})
zevo_warnings(sarnel_midi)
target_include_directories(sarnel_midi PUBLIC ${SARNEL_SRC})
target_link_libraries(sarnel_midi PUBLIC Qt5::Core PRIVATE PkgConfig::ALSA)
target_link_libraries(sarnel_app PRIVATE sarnel_midi)

set(_surfaces_tests ${SARNEL_TESTS}/controlsurfaces)
zevo_add_gtest(sarnel_controlsurfaces_tests QT
    SOURCES
        ${_surfaces_tests}/SurfaceTestSupport.h
        ${_surfaces_tests}/AssignmentTest.cpp
        ${_surfaces_tests}/BindingTest.cpp
        ${_surfaces_tests}/BindingGroupTest.cpp
        ${_surfaces_tests}/EditStateTest.cpp
        ${_surfaces_tests}/DoubleBufferedStringTest.cpp
        ${_surfaces_tests}/FakeMidiDevices.h
        ${_surfaces_tests}/MidiProtocolTest.cpp
        ${_surfaces_tests}/BindableRegistryTest.cpp
        ${_surfaces_tests}/DeviceTest.cpp
        ${_surfaces_tests}/SurfaceTest.cpp
        ${_surfaces_tests}/MackieDeviceTest.cpp
        ${_surfaces_tests}/MackieTestSupport.h
        ${_surfaces_tests}/BindableTestSupport.h
        ${_surfaces_tests}/MackieStripDataTest.cpp
        ${_surfaces_tests}/MidiControlSurfaceCustomBindingGeneratorTest.cpp
        ${_surfaces_tests}/ControlSurfaceBindingViewTest.cpp
    LIBS sarnel_app sarnel_controls sarnel_audio sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_controlsurfaces_tests)
    target_include_directories(sarnel_controlsurfaces_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/workspace)
    # The layout's tests, on the mixer tests' project fixture.
    target_sources(sarnel_controlsurfaces_tests PRIVATE
        ${_surfaces_tests}/LayoutTestSupport.h
        ${_surfaces_tests}/ControlSurfaceLinkTest.cpp
        ${_surfaces_tests}/LinkGroupTest.cpp
        ${_surfaces_tests}/ControlSurfaceViewDelegateTest.cpp
        ${_surfaces_tests}/PropertyBindingDelegateTest.cpp
        ${_surfaces_tests}/ParameterBindingDelegateTest.cpp
        ${_surfaces_tests}/SelectionBindingDelegateTest.cpp
        ${_surfaces_tests}/StringBindingDelegateTest.cpp
        ${_surfaces_tests}/MeteringBindingDelegateTest.cpp
        ${_surfaces_tests}/LayoutBindingDelegatesTest.cpp
        ${_surfaces_tests}/ControlSurfaceDefaultBindingsTest.cpp
        ${_surfaces_tests}/OscTransportTest.cpp
        ${_surfaces_tests}/TouchOscControlSurfaceDeviceTest.cpp
        ${_surfaces_tests}/ControlSurfacesSettingsTest.cpp
        ${_surfaces_tests}/MidiDriverChangeTest.cpp
        ${SARNEL_TESTS}/app/FakeCollectionServer.cpp
        ${SARNEL_TESTS}/app/FakeCollectionServer.h)
    target_include_directories(sarnel_controlsurfaces_tests PRIVATE ${SARNEL_TESTS}/mixer)
endif()
zevo_test_paths(sarnel_controlsurfaces_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

zevo_add_gtest(sarnel_midi_tests QT GROUP sarnel_midi_tests PCH NONE
    SOURCES ${_surfaces_tests}/FakeMidiDevices.h ${_surfaces_tests}/MidiTest.cpp
    LIBS sarnel_midi Qt5::Test)

zevo_add_bench(sarnel_controlsurfaces_bench QT GROUP sarnel_controlsurfaces_bench
    SOURCES ${SARNEL_BENCH}/controlsurfaces/MidiCoalescingBenchmark.cpp
        ${SARNEL_BENCH}/controlsurfaces/BankSwitchBenchmark.cpp
    LIBS sarnel_app sarnel_model sarnel_schema_resources)
