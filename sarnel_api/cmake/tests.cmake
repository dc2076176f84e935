# The runtime's tests (every source below tests/) in one executable, zevo_runtime_tests.
file(GLOB_RECURSE ZEVO_RUNTIME_TEST_SOURCES CONFIGURE_DEPENDS ${RUNTIME_TESTS}/*.cpp)
if(ZEVO_RUNTIME_TEST_SOURCES)
    # The runtime has no RTTI, so the sanitizer's vptr check cannot run in code that uses its classes.
    set(_runtime_test_options -fno-rtti)
    if(ZEVO_SANITIZE)
        list(APPEND _runtime_test_options -fno-sanitize=vptr)
    endif()
    # The test framework and the standard headers most tests use, parsed once for all of them.
    zevo_add_pch(zevo_runtime_test_pch TEST
        HEADERS <gtest/gtest.h> <algorithm> <cmath> <cstring> <functional> <map> <memory> <random> <set> <string>
            <vector>
        LIBS GTest::gtest OPTIONS ${_runtime_test_options})
    zevo_add_gtest(zevo_runtime_tests PCH zevo_runtime_test_pch
        SOURCES ${ZEVO_RUNTIME_TEST_SOURCES} ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/zevo_test_support.cpp
            ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/net/net_test_support.cpp
        LIBS zevo_runtime zevo_vqzbank)
    # Test banks carry sample data built by the sample-bank library's container writer.
    target_include_directories(zevo_runtime_tests PRIVATE ${RUNTIME_TESTS} ${PROJECT_SOURCE_DIR}/lowlevel_api/tests
        ${PROJECT_SOURCE_DIR}/vqzbank_api/src)
    # Compiled as position-independent code like the precompiled headers, which are built for a library.
    target_compile_options(zevo_runtime_tests PRIVATE ${_runtime_test_options} -fPIC)
endif()
