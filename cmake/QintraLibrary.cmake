# Every top folder is one library made of the sources lying directly in it;
# programs live in an app/ subfolder so they never end up inside the library.
function(qintra_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    set(has_code FALSE)
    foreach(s IN LISTS sources)
        if(s MATCHES "\\.(cpp|c)$")
            set(has_code TRUE)
        endif()
    endforeach()
    if(has_code)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    endif()
endfunction()

# One test executable per area: every *.cpp of the folder builds into it. Each class it
# registers with QINTRA_TEST(Name) is one CTest entry "area.Name", so a failure names its
# class and ctest -j runs the classes side by side.
function(qintra_test name)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_DEPENDS})
    foreach(source IN LISTS sources)
        file(STRINGS ${source} registrations REGEX "^QINTRA_TEST\\([A-Za-z0-9_]+\\)")
        foreach(registration IN LISTS registrations)
            string(REGEX REPLACE "^QINTRA_TEST\\(([A-Za-z0-9_]+)\\).*" "\\1" class "${registration}")
            add_test(NAME ${name}.${class} COMMAND ${name} -class ${class})
            set_tests_properties(${name}.${class} PROPERTIES
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QINTRA_APPSERVER=$<TARGET_FILE:appserver>"
                TIMEOUT 900)
        endforeach()
    endforeach()
endfunction()
