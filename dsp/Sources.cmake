target_sources(lirra_core PRIVATE
    dsp/Biquad.h
    dsp/BlockOps.h
    dsp/Cleaning.h
    dsp/Compressor.cpp
    dsp/Compressor.h
    dsp/CompressorRun.h
    dsp/DeEsser.cpp
    dsp/DeEsser.h
    dsp/DeEsserRun.h
    dsp/DynamicBand.cpp
    dsp/DynamicBand.h
    dsp/DynamicBandRun.h
    dsp/EqResponse.cpp
    dsp/EqResponse.h
    dsp/EqSection.cpp
    dsp/EqSection.h
    dsp/FastMath.h
    dsp/FilterDesign.cpp
    dsp/FilterDesign.h
    dsp/KWeighting.cpp
    dsp/KWeighting.h
    dsp/LevelMatch.cpp
    dsp/LevelMatch.h
    dsp/LinearRamp.h
    dsp/LogGlide.h
    dsp/LoudnessHistogram.cpp
    dsp/LoudnessHistogram.h
    dsp/LoudnessMeter.cpp
    dsp/LoudnessMeter.h
    dsp/LoudnessReadings.h
    dsp/MeterBlock.h
    dsp/OnePole.h
    dsp/OnePoleHighPass.h
    dsp/ParamSmoother.h
    dsp/ParameterSnapshot.h
    dsp/ProcessingChain.cpp
    dsp/ProcessingChain.h
    dsp/ResponseSections.h
    dsp/SampleFifo.cpp
    dsp/SampleFifo.h
    dsp/SmartBand.h
    dsp/SoftKnee.h
    dsp/StereoBiquad.h
    dsp/StripEngine.cpp
    dsp/StripEngine.h
    dsp/TruePeak.cpp
    dsp/TruePeak.h
    dsp/WideLoops.cpp
    dsp/WideLoops.h)

# GCC for 64-bit Windows keeps the stack only 16-byte aligned but may spill AVX
# registers with aligned moves; the assembler makes every such move unaligned.
if(MINGW)
    target_compile_options(lirra_core PRIVATE -Wa,-muse-unaligned-vector-move)
endif()
