target_sources(lirra_editor PRIVATE
    ui/BandParameters.h
    ui/CompCurve.cpp
    ui/CompCurve.h
    ui/CompCurveGeometry.h
    ui/CompHistory.cpp
    ui/CompHistory.h
    ui/CompHistoryGeometry.h
    ui/EqGraph.cpp
    ui/EqGraph.h
    ui/EqGraphGeometry.cpp
    ui/EqGraphGeometry.h
    ui/Graphs.h
    ui/LirraEditor.cpp
    ui/LirraEditor.h
    ui/SpectrumAnalyser.cpp
    ui/SpectrumAnalyser.h)
