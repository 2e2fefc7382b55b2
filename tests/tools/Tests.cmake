# The command-line tool: commands called in process, and the built program.
lirra_add_test(tool_tests
    tools/ToolTestSupport.cpp
    tools/ToolTestSupport.h
    tools/RenderCommandTest.cpp
    tools/LearnCommandTest.cpp
    tools/LearnFixturesTest.cpp
    tools/NumberTextTest.cpp
    tools/LearnAppliedTest.cpp
    tools/LearnReferenceTest.cpp
    tools/LearnReportPictureTest.cpp
    tools/JsonTextTest.cpp
    tools/ParamsCommandTest.cpp
    tools/SynthAndProgressTest.cpp
    tools/StopSignalsTest.cpp
    tools/HostileInputTest.cpp
    tools/LoudnessCommandTest.cpp
    dsp/LoudnessReference.cpp)
target_link_libraries(tool_tests PRIVATE lirra_tool_commands)
add_dependencies(tool_tests lirra)
target_compile_definitions(tool_tests PRIVATE LIRRA_TOOL_PATH="$<TARGET_FILE:lirra>")
