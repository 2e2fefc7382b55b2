target_sources(lirra_core PRIVATE
    smart/SmartCorrection.h
    smart/SmartCorrection.cpp
    smart/CorrectionReport.h
    smart/CorrectionHandoff.h
    smart/CorrectionHandoff.cpp
    smart/SmartCorrectionXml.h
    smart/SmartCorrectionXml.cpp)
