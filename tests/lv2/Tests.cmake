# The built LV2 bundle as Linux hosts see it: lilv's tools list, describe and render
# through it (the tests skip when lilv-utils is missing), against the offline tool and
# the VST3 bundle.
lirra_add_test(lv2_host_tests
    lv2/Lv2ToolsTest.cpp
    lv2/Lv2InstanceTest.cpp)
add_dependencies(lv2_host_tests LirraPlugin_LV2 LirraPlugin_VST3 lirra)
# The LV2 headers that come with JUCE, for driving the binary through its entry points.
get_target_property(lirra_lv2_modules juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)
target_include_directories(lv2_host_tests SYSTEM PRIVATE
    "${lirra_lv2_modules}/juce_audio_processors/format_types/LV2_SDK/lv2")
find_package(X11 REQUIRED)
target_link_libraries(lv2_host_tests PRIVATE ${CMAKE_DL_LIBS} X11::X11 lirra_allocation_counter)
# An instrumented bundle loads only into an instrumented program: lilv's tools and the
# hosts then skip, the tests that load it themselves still run.
if(LIRRA_SANITIZER OR LIRRA_FUZZ)
    target_compile_definitions(lv2_host_tests PRIVATE LIRRA_INSTRUMENTED_BUILD=1)
endif()
target_compile_definitions(lv2_host_tests PRIVATE
    "LIRRA_LV2_BUNDLE_DIR=\"$<TARGET_FILE_DIR:LirraPlugin_LV2>\""
    "LIRRA_VST3_BINARY_DIR=\"$<TARGET_FILE_DIR:LirraPlugin_VST3>\""
    "LIRRA_TOOL_PATH=\"$<TARGET_FILE:lirra>\"")

# jalv runs the bundle headless on a JACK dummy server, and jalv.gtk3 embeds its
# editor under a virtual display; skipped (exit 77, with a line) without those hosts.
if(LIRRA_SANITIZER OR LIRRA_FUZZ)
    add_test(NAME lv2_jalv_check COMMAND sh -c "echo 'lv2_check: skipped, the bundle is instrumented'; exit 77")
else()
    add_test(NAME lv2_jalv_check COMMAND ${CMAKE_SOURCE_DIR}/scripts/lv2_check.sh jalv editor)
endif()
set_tests_properties(lv2_jalv_check PROPERTIES
    ENVIRONMENT "LIRRA_LV2_BUNDLE=$<TARGET_FILE_DIR:LirraPlugin_LV2>"
    SKIP_RETURN_CODE 77
    TIMEOUT 120
    LABELS lv2_host_tests)

# The editor's write-back to the control ports needs an X display: the same test once
# more under a virtual one (without it, it skips with a line).
if(NOT (LIRRA_SANITIZER OR LIRRA_FUZZ))
    add_test(NAME lv2_editor_ports
        COMMAND sh -c "command -v xvfb-run > /dev/null || { echo 'lv2_editor_ports: skipped, no xvfb-run'; exit 77; }; exec xvfb-run -a \"$0\" --gtest_filter='Lv2Editor.*'"
                $<TARGET_FILE:lv2_host_tests>)
    set_tests_properties(lv2_editor_ports PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS lv2_host_tests)
endif()
