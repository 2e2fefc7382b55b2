target_sources(lirra_core PRIVATE
    smart/SmartBand.h)
