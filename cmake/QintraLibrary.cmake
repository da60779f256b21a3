# Sources compile in batches: one compile of several files parses Qt's headers
# once for all of them, which costs far less CPU than one compile each.
option(QINTRA_UNITY "Compile libraries and test executables in batches of QINTRA_UNITY_BATCH files"
       ON)
set(QINTRA_UNITY_BATCH 8 CACHE STRING "Source files compiled together in one batch")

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
        if(QINTRA_UNITY)
            # At the end of the configure, so that source properties set after this call
            # (a folder's definitions, generated files) are seen.
            cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] \
                                      CALL _qintra_unity_batches [[${name}]])")
        endif()
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    endif()
endfunction()

# Writes the batches of a library into its build folder and compiles them instead of its
# sources. A batch includes its sources by a path relative to itself, so it reads the same
# in every clone and a fresh clone (CI after a session) takes it from ccache; CMake's own
# unity build writes absolute paths, which would miss. Only sources with the same
# definitions share a batch; generated files, those with other options of their own and
# those marked QINTRA_COMPILE_ALONE compile alone.
function(_qintra_unity_batches target)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    get_target_property(sources ${target} SOURCES)
    set(groups "")
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
            continue()
        endif()
        if(NOT IS_ABSOLUTE ${source})
            set(source ${dir}/${source})
        endif()
        set(own_options FALSE)
        foreach(property GENERATED COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                         QINTRA_COMPILE_ALONE)
            get_source_file_property(value ${source} TARGET_DIRECTORY ${target} ${property})
            if(value)
                set(own_options TRUE)
            endif()
        endforeach()
        if(own_options)
            continue()
        endif()
        get_source_file_property(definitions ${source} TARGET_DIRECTORY ${target}
                                 COMPILE_DEFINITIONS)
        if(NOT definitions)
            set(definitions "")
        endif()
        string(MD5 group "${definitions}")
        if(NOT group IN_LIST groups)
            list(APPEND groups ${group})
            set(definitions_${group} "${definitions}")
            set(sources_${group} "")
        endif()
        list(APPEND sources_${group} ${source})
    endforeach()

    set(batch_dir ${binary_dir}/unity)
    set(count 0)
    foreach(group IN LISTS groups)
        set(members ${sources_${group}})
        while(members)
            set(content "")
            foreach(i RANGE 1 ${QINTRA_UNITY_BATCH})
                if(NOT members)
                    break()
                endif()
                list(POP_FRONT members source)
                file(RELATIVE_PATH path ${batch_dir} ${source})
                string(APPEND content "#include \"${path}\"\n")
                set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                            PROPERTIES HEADER_FILE_ONLY ON)
            endforeach()
            set(batch ${batch_dir}/${target}_${count}.cpp)
            math(EXPR count "${count} + 1")
            # Rewritten only when it changes, so a reconfigure recompiles nothing.
            file(CONFIGURE OUTPUT ${batch} CONTENT "${content}")
            target_sources(${target} PRIVATE ${batch})
            set_source_files_properties(${batch} TARGET_DIRECTORY ${target} PROPERTIES
                COMPILE_DEFINITIONS "${definitions_${group}}" SKIP_AUTOGEN ON)
        endwhile()
    endforeach()
endfunction()

# ctest's time-out for a test class. QtTest's watchdog (five minutes by default) would abort
# a function of server restarts on a slow machine; it fires a minute before ctest's
# time-out instead, so a function that hangs is stopped with every thread's stack printed
# rather than killed without a word.
set(QINTRA_TEST_TIMEOUT_S 900)
math(EXPR QINTRA_TEST_WATCHDOG_MS "(${QINTRA_TEST_TIMEOUT_S} - 60) * 1000")

# One test executable per area: every *.cpp of the folder builds into it. Each class it
# registers with QINTRA_TEST(Name) is one CTest entry "area.Name", so a failure names its
# class and ctest -j runs the classes side by side.
function(qintra_test name)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_DEPENDS})
    if(QINTRA_UNITY)
        # A test class may hold a helper of its file's anonymous namespace; in a batch the
        # file is an included one, which GCC would take for a header and warn of.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
        endif()
        # A file that brings a namespace's names into its whole scope would bring them
        # into its batch-mates too, where they may clash with names of their own.
        foreach(source IN LISTS sources)
            if(source MATCHES "\\.cpp$")
                file(STRINGS ${source} usings
                     REGEX "^using (namespace [A-Za-z_:]+|[A-Za-z_:]+::[A-Za-z_]+);")
                if(usings)
                    set_property(SOURCE ${source} TARGET_DIRECTORY ${name} PROPERTY
                                 QINTRA_COMPILE_ALONE TRUE)
                endif()
            endif()
        endforeach()
        cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] \
                                  CALL _qintra_unity_batches [[${name}]])")
    endif()
    foreach(source IN LISTS sources)
        file(STRINGS ${source} registrations REGEX "^QINTRA_TEST\\([A-Za-z0-9_]+\\)")
        foreach(registration IN LISTS registrations)
            string(REGEX REPLACE "^QINTRA_TEST\\(([A-Za-z0-9_]+)\\).*" "\\1" class "${registration}")
            add_test(NAME ${name}.${class} COMMAND ${name} -class ${class})
            set_tests_properties(${name}.${class} PROPERTIES
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QINTRA_APPSERVER=$<TARGET_FILE:appserver>;QTEST_FUNCTION_TIMEOUT=${QINTRA_TEST_WATCHDOG_MS}"
                TIMEOUT ${QINTRA_TEST_TIMEOUT_S})
            set(cost ${QINTRA_TEST_COSTS})
            list(FILTER cost INCLUDE REGEX "^${name}\\.${class}=")
            if(cost)
                string(REGEX REPLACE "^.*=" "" cost "${cost}")
                set_tests_properties(${name}.${class} PROPERTIES COST ${cost})
            endif()
        endforeach()
    endforeach()
endfunction()

# A folder of this clone handed to a test as the string macro NAME (VALUE may hold
# generator expressions). It is defined only in the target's files that use it, directly
# or through headers of their own folder: the other files then compile alike in every
# clone, so a fresh clone (CI after a session) takes them from ccache.
function(qintra_path_definition target name value)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    file(GLOB headers ${dir}/*.h)
    # The folder's headers that use it, also through one another, to a fixed point.
    set(pattern "${name}")
    set(users "")
    set(grown TRUE)
    while(grown)
        set(grown FALSE)
        foreach(header IN LISTS headers)
            if(NOT header IN_LIST users)
                file(STRINGS ${header} uses REGEX "${pattern}")
                if(uses)
                    list(APPEND users ${header})
                    get_filename_component(base ${header} NAME)
                    string(REPLACE "." "\\." base "${base}")
                    string(APPEND pattern "|#include \"${base}\"")
                    set(grown TRUE)
                endif()
            endif()
        endforeach()
    endwhile()
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$" AND NOT source MATCHES "^\\$<")
            if(NOT IS_ABSOLUTE ${source})
                set(source ${dir}/${source})
            endif()
            file(STRINGS ${source} uses REGEX "${pattern}")
            if(uses)
                set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY
                    COMPILE_DEFINITIONS "${name}=\"${value}\"")
            endif()
        endif()
    endforeach()
endfunction()

# A rules library holds what the windows decide but never shows anything itself: it may link
# only other rules libraries and outside libraries without widgets, directly or through another
# library. Checked at the end of the configure, over every library it then links, so a rule
# that reaches for a widget or a window fails the build, naming the way it got there.
function(qintra_rules_library name)
    qintra_library(${name} ${ARGN})
    set_property(TARGET ${name} PROPERTY QINTRA_RULES TRUE)
    # A deferred call reads its arguments when it runs: the name goes in as text.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] \
                              CALL _qintra_check_rules [[${name}]])")
endfunction()

# The libraries `target` links, generator expressions ($<LINK_ONLY:...>) unwrapped.
function(_qintra_linked target out)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
        get_target_property(links ${target} LINK_LIBRARIES)
        get_target_property(imported ${target} IMPORTED)
        if(imported)
            get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
        endif()
    endif()
    set(result "")
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(link AND NOT link MATCHES "^\\$<|^-")
            list(APPEND result ${link})
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_qintra_check_rules name)
    set(pending ${name})
    set(seen "")
    set(via_${name} "${name}")
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        set(path "${via_${current}}")
        if(current MATCHES "^Qt6?::(Widgets|PrintSupport|Charts|OpenGLWidgets)$")
            message(FATAL_ERROR "${name} is a rules library but links ${current} (${path}): "
                                "move what shows widgets into a windows library")
        endif()
        if(NOT TARGET ${current})
            continue()
        endif()
        get_target_property(imported ${current} IMPORTED)
        get_target_property(rules ${current} QINTRA_RULES)
        if(NOT imported AND NOT rules)
            message(FATAL_ERROR "${name} is a rules library but links ${current}, which is "
                                "not one (${path}): a rule may stand on rules libraries only")
        endif()
        _qintra_linked(${current} links)
        foreach(link IN LISTS links)
            if(NOT DEFINED via_${link})
                set(via_${link} "${path} -> ${link}")
            endif()
        endforeach()
        list(APPEND pending ${links})
    endwhile()
endfunction()
