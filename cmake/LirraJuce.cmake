# JUCE set-up shared by every target.
#
# The product's code is compiled once, into its libraries (framework, core, widgets,
# editor), against JUCE's headers only. JUCE's own module code is compiled into the
# plug-in target (with the plug-in client) and, once more, into lirra_juce, which the
# tests, tools and benchmarks link (with VST3 hosting, so a test can load the built
# bundle).

# Debian's JUCE uses the system codecs and image libraries instead of bundled copies;
# JUCE's full source (the Windows build) compiles its own.
if(NOT LIRRA_JUCE_SOURCE_DIR)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LIRRA_SYSTEM REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)
    set(LIRRA_JUCE_SYSTEM_LIBS PkgConfig::LIRRA_SYSTEM)
endif()

set(LIRRA_JUCE_MODULES
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_devices
    juce::juce_audio_utils
    juce::juce_dsp)

set(LIRRA_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Gives a target JUCE's include paths and module switches without compiling any
# JUCE source into it.
function(lirra_use_juce_headers target)
    target_include_directories(${target} SYSTEM PUBLIC
        $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)
    foreach(module IN LISTS LIRRA_JUCE_MODULES)
        string(REPLACE "juce::" "" name ${module})
        target_compile_definitions(${target} PUBLIC JUCE_MODULE_AVAILABLE_${name}=1)
    endforeach()
    target_compile_definitions(${target} PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
        ${LIRRA_JUCE_DEFINITIONS})
    target_link_libraries(${target} PRIVATE
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
endfunction()

# JUCE for the tests, tools and benchmarks.
add_library(lirra_juce STATIC)
target_link_libraries(lirra_juce
    PRIVATE ${LIRRA_JUCE_MODULES}
    PUBLIC juce::juce_recommended_config_flags ${LIRRA_JUCE_SYSTEM_LIBS})
target_compile_definitions(lirra_juce PUBLIC
    ${LIRRA_JUCE_DEFINITIONS}
    JUCE_STANDALONE_APPLICATION=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_MODAL_LOOPS_PERMITTED=1)
target_compile_definitions(lirra_juce INTERFACE
    $<TARGET_PROPERTY:lirra_juce,COMPILE_DEFINITIONS>)
target_include_directories(lirra_juce INTERFACE
    $<TARGET_PROPERTY:lirra_juce,INCLUDE_DIRECTORIES>)

# JUCE's own sources build with their warnings hidden: they are not this project's to
# fix, and dozens of them would bury the project's own, which keep -Wall -Wextra (and
# the rest of JUCE's recommended set). Source properties apply to every target of this
# folder that compiles the file: the plug-in and lirra_juce.
function(lirra_quiet_juce_sources)
    foreach(module IN LISTS LIRRA_JUCE_MODULES ITEMS
            juce::juce_audio_plugin_client_VST3 juce::juce_audio_plugin_client_Standalone
            juce::juce_audio_plugin_client_utils)
        if(NOT TARGET ${module})
            continue()
        endif()
        get_target_property(sources ${module} INTERFACE_SOURCES)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\.(c|cpp|mm)$")
                set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_OPTIONS -w)
            endif()
        endforeach()
    endforeach()
endfunction()

# Whatever builds on lirra_juce (tests, tools, benchmarks, fuzz targets) is the
# project's own code and compiles with -Wall -Wextra; the product's libraries take
# JUCE's stricter recommended set (lirra_use_juce_headers). Tables of test cases
# leave trailing fields to their defaults on purpose.
target_compile_options(lirra_juce INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
