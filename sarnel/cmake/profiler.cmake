# The profiler's recording: the intake of monitoring packets into a session's data, the audio
# capture writer, the API-command files and the session data stream (in sarnel_audio, beside the
# sound system that feeds it; the session model in sarnel_persistence owns the data).
target_sources(sarnel_audio PRIVATE
    ${SARNEL_SRC}/SoundSystemProfiler.cpp
    ${SARNEL_SRC}/Profiler/CaptureWriterThread.cpp ${SARNEL_SRC}/Profiler/CaptureWriterThread.h
    ${SARNEL_SRC}/Profiler/ProfilerAudioCapture.cpp ${SARNEL_SRC}/Profiler/ProfilerAudioCapture.h
    ${SARNEL_SRC}/Profiler/ProfilerSeries.cpp ${SARNEL_SRC}/Profiler/ProfilerSeries.h
    ${SARNEL_SRC}/Profiler/ProfilerSessionData.cpp ${SARNEL_SRC}/Profiler/ProfilerSessionData.h
    ${SARNEL_SRC}/Profiler/ProfilerSessionDataStream.cpp
    ${SARNEL_SRC}/Profiler/ProfilerSessionFile.cpp ${SARNEL_SRC}/Profiler/ProfilerSessionFile.h)

set(_profiler_tests ${SARNEL_TESTS}/profiler)
zevo_add_gtest(sarnel_profiler_tests QT
    SOURCES
        ${_profiler_tests}/ProfilerRecords.h
        ${_profiler_tests}/CaptureWriterTest.cpp
        ${_profiler_tests}/ProfilerIntakeTest.cpp
        ${_profiler_tests}/ProfilerSeriesTest.cpp
        ${_profiler_tests}/ProfilerStreamTest.cpp
        ${_profiler_tests}/ProfilerSessionLoadTest.cpp
    LIBS sarnel_audio sarnel_app sarnel_migration sarnel_model sarnel_schema_resources Qt5::Test)

zevo_add_bench(sarnel_profiler_bench QT
    SOURCES ${SARNEL_BENCH}/profiler/ProfilerBenchmark.cpp
    LIBS sarnel_audio sarnel_app sarnel_model sarnel_schema_resources)
