# Common settings for every target of our own.
function(corvane_target_defaults target)
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_FOREACH
        QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# corvane_add_library(name SOURCES ... [LIBS ...] [PUBLIC_LIBS ...]): a static library of ours.
function(corvane_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    corvane_target_defaults(${name})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_LIBS})
endfunction()

# corvane_add_test(name SOURCES ... LIBS ... [LABELS ...]): one QtTest executable under CTest,
# run on the offscreen platform with the fixture folder in CORVANE_FIXTURES. Label "postgres"
# marks tests that also run against the PostgreSQL test server when one is started.
function(corvane_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    corvane_target_defaults(${name})
    target_link_libraries(${name} PRIVATE corvane_test_support Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set(labels ${ARG_LABELS})
    if(NOT labels)
        set(labels sqlite)
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${labels}"
        TIMEOUT 900
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CORVANE_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures;CORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};QT_FONT_DPI=96;LANG=C.UTF-8")
endfunction()

# corvane_add_test_variant(name suffix VARIABLE...): runs an already added test once more, as
# name_suffix, with the same labels and environment plus the given variables.
function(corvane_add_test_variant name suffix)
    get_test_property(${name} LABELS labels)
    get_test_property(${name} ENVIRONMENT environment)
    add_test(NAME ${name}_${suffix} COMMAND ${name})
    set_tests_properties(${name}_${suffix} PROPERTIES
        LABELS "${labels}"
        TIMEOUT 900
        ENVIRONMENT "${environment};${ARGN}")
endfunction()

# Runs an already added test once more with its lists read page by page from a few rows on, so
# that the windows' behaviour over results larger than a page is held to the same assertions.
function(corvane_add_paged_test name)
    corvane_add_test_variant(${name} paged CORVANE_TEST_PAGE_SIZE=5)
endfunction()

# Runs an already added test once more on a machine with only the fonts the setup installs: the
# desktop's other fonts (which the setup installs for the tests) are hidden from fontconfig.
function(corvane_add_bare_fonts_test name)
    corvane_add_test_variant(${name} barefonts
        FONTCONFIG_FILE=${PROJECT_BINARY_DIR}/tests/bare-fonts.conf CORVANE_TEST_FONTS=bare)
endfunction()
