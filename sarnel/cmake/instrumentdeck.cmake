# The instrument deck with its sound-module panels (waveform, playlist, master, scatterer,
# snapshot and nested-event parameter panels) and the game parameter deck (in sarnel_deck).
set(_instrument_deck_files InstrumentDeckWidget InstrumentPanels MultiSoundDeckPanel ParameterDeckWidget
    SoundWaveformPanels)
foreach(_name ${_instrument_deck_files})
    target_sources(sarnel_deck PRIVATE ${SARNEL_SRC}/Deck/${_name}.cpp ${SARNEL_SRC}/Deck/${_name}.h)
endforeach()
# The playlist takes web-asset drags, whose mime data lives with the web asset channel.
target_link_libraries(sarnel_deck PRIVATE Qt5::WebChannel)

zevo_add_gtest(sarnel_instrument_deck_tests QT GROUP sarnel_deck_tests
    SOURCES
        ${SARNEL_TESTS}/deck/InstrumentDeckTestSupport.h
        ${SARNEL_TESTS}/deck/InstrumentDeckWidgetTest.cpp
        ${SARNEL_TESTS}/deck/InstrumentPanelsTest.cpp
        ${SARNEL_TESTS}/deck/MultiSoundDeckPanelTest.cpp
        ${SARNEL_TESTS}/deck/SoundWaveformPanelsTest.cpp
        ${SARNEL_TESTS}/deck/ParameterDeckWidgetTest.cpp
    LIBS sarnel_deck sarnel_controls sarnel_app sarnel_model sarnel_schema_resources Qt5::WebChannel Qt5::Test)
if(TARGET sarnel_instrument_deck_tests)
    target_include_directories(sarnel_instrument_deck_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/controls
        ${SARNEL_TESTS}/audio ${SARNEL_TESTS}/deck)
endif()
