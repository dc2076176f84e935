# The tool's runtime owner (sound system), the helpers around engine calls, the audio settings
# it follows and the audio assets (sarnel_audio). Links the event runtime and the engine.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

add_library(sarnel_audio STATIC
    ${SARNEL_SRC}/AudioSettings.cpp
    ${SARNEL_SRC}/Framework/AudioFileReader.cpp
    ${SARNEL_SRC}/Framework/AudioFileReader.h
    ${SARNEL_SRC}/Framework/TrimmedCopyWriter.cpp
    ${SARNEL_SRC}/Framework/TrimmedCopyWriter.h
    ${SARNEL_SRC}/AudioSettings.h
    ${SARNEL_SRC}/GlobalSingleton.cpp
    ${SARNEL_SRC}/GlobalSingleton.h
    ${SARNEL_SRC}/SoundSystem.cpp
    ${SARNEL_SRC}/SoundSystem.h
    ${SARNEL_SRC}/SoundSystemInstrumentation.cpp
    ${SARNEL_SRC}/SoundSystemInstrumentation.h
    ${SARNEL_SRC}/SoundSystemMetering.cpp
    ${SARNEL_SRC}/SoundSystemMetering.h
    ${SARNEL_SRC}/SoundSystemMonitoring.cpp
    ${SARNEL_SRC}/SoundSystemProfiler.h
    ${SARNEL_SRC}/WorkspacePlugins.h
    # The plug-ins each sound system loads, and the user's plug-in folders.
    ${SARNEL_SRC}/Model/LinkedPluginDescriptions.cpp
    ${SARNEL_SRC}/Model/LinkedPluginDescriptions.h
    ${SARNEL_SRC}/Model/PluginInfo.cpp
    ${SARNEL_SRC}/Model/PluginInfo.h
    ${SARNEL_SRC}/Model/PluginSettings.cpp
    ${SARNEL_SRC}/Model/PluginSettings.h
    ${SARNEL_SRC}/Model/WorkspacePlugins.cpp
    ${SARNEL_SRC}/Model/WorkspacePlugins.h
    ${SARNEL_SRC}/ZevoErrors.cpp
    ${SARNEL_SRC}/ZevoErrors.h
)
zevo_warnings(sarnel_audio)
zevo_use_pch(sarnel_audio sarnel_pch)
target_include_directories(sarnel_audio PUBLIC ${SARNEL_SRC})
target_link_libraries(sarnel_audio
    PUBLIC sarnel_framework sarnel_objectmodel sarnel_persistence zevo_runtime Qt5::Core Qt5::Widgets)

set(_audio_tests ${SARNEL_TESTS}/audio)
zevo_add_gtest(sarnel_audio_tests QT
    SOURCES
        ${_audio_tests}/AssetCheckTest.cpp
        ${_audio_tests}/AssetModelTest.cpp
        ${_audio_tests}/AssetPathsTest.cpp
        ${_audio_tests}/AssetTestSupport.h
        ${_audio_tests}/AssetTreeModelTest.cpp
        ${_audio_tests}/AudioBinSettingsTest.cpp
        ${_audio_tests}/AudioFileReaderTest.cpp
        ${_audio_tests}/AudioFileTest.cpp
        ${_audio_tests}/BankBuildWait.h
        ${_audio_tests}/BankRepackerTest.cpp
        ${_audio_tests}/OneShotEncodingTest.cpp
        ${_audio_tests}/BuildSettingsWidgetTest.cpp
        ${_audio_tests}/ModelHelpersTest.cpp
        ${_audio_tests}/PeakDataTest.cpp
        ${_audio_tests}/WarningCatcher.h
        ${_audio_tests}/WavFixtures.h
        ${_audio_tests}/LoopbackPort.h
        ${_audio_tests}/SoundSystemGameLinkTest.cpp
        ${_audio_tests}/SoundSystemInstrumentationTest.cpp
        ${_audio_tests}/SoundSystemMeteringTest.cpp
        ${_audio_tests}/SoundSystemTest.cpp
        ${_audio_tests}/ZevoErrorsTest.cpp
    LIBS sarnel_audio sarnel_app sarnel_migration sarnel_model sarnel_schema_resources zevo_vqzbank Qt5::Test)
# The settings and project fixtures of the application's tests.
if(TARGET sarnel_audio_tests)
    target_include_directories(sarnel_audio_tests PRIVATE ${SARNEL_TESTS}/app)
    # The game-link tests build Vorbis banks: the sample-bank library loads the encoder from beside it.
    add_dependencies(sarnel_audio_tests vqzvorbis64)
endif()

# The asset classes are project model classes: the object files and the save sequence of
# sarnel_persistence handle them, and they open files through the file-reading sound system.
set(_asset_files
    ${SARNEL_SRC}/AudioBin/Asset.cpp ${SARNEL_SRC}/AudioBin/Asset.h
    ${SARNEL_SRC}/AudioBin/AssetModificationCheckThread.cpp ${SARNEL_SRC}/AudioBin/AssetModificationCheckThread.h
    ${SARNEL_SRC}/AudioBin/AssetPaths.cpp ${SARNEL_SRC}/AudioBin/AssetPaths.h
    ${SARNEL_SRC}/AudioBin/AssetTreeModel.cpp ${SARNEL_SRC}/AudioBin/AssetTreeModel.h
    ${SARNEL_SRC}/AudioBin/MasterAssetFolder.cpp ${SARNEL_SRC}/AudioBin/MasterAssetFolder.h
    ${SARNEL_SRC}/AudioBin/ModelHelpers.cpp ${SARNEL_SRC}/AudioBin/ModelHelpers.h
    ${SARNEL_SRC}/AudioBin/PathWorkerThread.cpp ${SARNEL_SRC}/AudioBin/PathWorkerThread.h
    ${SARNEL_SRC}/AudioBin/PeakData.cpp ${SARNEL_SRC}/AudioBin/PeakData.h
    ${SARNEL_SRC}/AudioBin/PeakDataGenerator.cpp ${SARNEL_SRC}/AudioBin/PeakDataGenerator.h
    ${SARNEL_SRC}/AudioBin/PeakDataSource.cpp ${SARNEL_SRC}/AudioBin/PeakDataSource.h)
target_sources(sarnel_persistence PRIVATE ${_asset_files})
target_link_libraries(sarnel_persistence PUBLIC sarnel_audio sarnel_propertyaccess)
target_sources(sarnel_model PRIVATE
    ${SARNEL_SRC}/Model/AudioFileModelHooks.cpp ${SARNEL_SRC}/Model/AudioFileModelHooks.h
    ${SARNEL_SRC}/Model/MeteringModelHooks.cpp ${SARNEL_SRC}/Model/MeteringModelHooks.h)

zevo_add_bench(sarnel_audio_bench QT
    SOURCES ${SARNEL_BENCH}/audio/AudioAssetBenchmark.cpp ${SARNEL_BENCH}/audio/BankExtractBenchmark.cpp
        ${SARNEL_BENCH}/audio/BankRepackBenchmark.cpp ${SARNEL_TESTS}/audio/WavFixtures.h
    LIBS sarnel_example_writer sarnel_app sarnel_audio sarnel_model sarnel_schema_resources zevo_vqzbank Qt5::Test)
