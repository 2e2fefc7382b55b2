# Test executables of this area: lirra_add_test(name sources...)

lirra_add_test(engine_frame_tests
    dsp/EngineFrameTest.cpp)

lirra_add_test(concurrency_tests dsp/EngineConcurrencyTest.cpp)

lirra_add_test(deesser_tests
    dsp/DeEsserEngineTest.cpp
    dsp/DeEsserModel.h
    dsp/DeEsserSignals.h
    dsp/DeEsserTest.cpp)

lirra_add_test(compressor_tests
    dsp/CompressorCurveTest.cpp
    dsp/CompressorTest.cpp)

lirra_add_test(eq_tests
    dsp/DynamicBandTest.cpp
    dsp/EqSectionTest.cpp
    dsp/FilterDesignTest.cpp
    dsp/LogGlideTest.cpp)

# The engine's wide loops (several samples at once, work skipped that changes
# nothing) against the plain per-sample loops, bit for bit.
lirra_add_test(wide_vs_plain_loops_tests
    dsp/DynamicBandKernelsTest.cpp
    dsp/EngineLoopsTest.cpp
    dsp/EngineRenders.h
    dsp/EqFilterPassTest.cpp
    dsp/EqKernelsTest.cpp
    dsp/PlainLoops.h
    dsp/PlainLoopsDynamics.cpp
    dsp/PlainLoopsEqualiser.cpp
    dsp/PlainLoopsFrame.cpp
    dsp/SectionForms.h
    dsp/SectionFormsTest.cpp)

# The fast level formulas against the library's log10, exp and pow: value by
# value, and each section against a build of it with the exact formulas.
lirra_add_test(fast_vs_exact_formulas_tests
    dsp/ExactCompressor.cpp
    dsp/ExactDeEsser.cpp
    dsp/ExactEqualiser.cpp
    dsp/FastFormulasTest.cpp
    dsp/SectionRenders.h)

# The output loudness meter, against published figures and ffmpeg's meter when
# it is installed.
lirra_add_test(loudness_tests
    dsp/LevelMatchTest.cpp
    dsp/LoudnessMeterTest.cpp
    dsp/LoudnessReference.cpp
    dsp/LoudnessReference.h)
