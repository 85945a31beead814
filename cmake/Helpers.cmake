# qv_add_library(<target> [DEPS <targets>...])
# One static library per folder, built from every .cpp in it.
function(qv_add_library name)
    cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT _src)
        # A folder whose first sources are still to come.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${A_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# qv_add_test(<name> [QT] [DEPS <targets>...] [TIMEOUT <seconds>])
# One GoogleTest binary <name>_tests per folder, built from the .cpp files of the calling tests/
# folder. QT selects the test main that creates one offscreen QApplication.
function(qv_add_test name)
    cmake_parse_arguments(A "QT" "TIMEOUT" "DEPS" ${ARGN})
    set(_name ${name}_tests)
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT _src)
        return()
    endif()
    add_executable(${_name} ${_src})
    if(A_QT)
        target_link_libraries(${_name} PRIVATE testmain_qt)
    else()
        target_link_libraries(${_name} PRIVATE testmain)
    endif()
    target_link_libraries(${_name} PRIVATE ${A_DEPS} testsupport)
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 600)
    endif()
    gtest_discover_tests(${_name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES TIMEOUT ${A_TIMEOUT}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
endfunction()
