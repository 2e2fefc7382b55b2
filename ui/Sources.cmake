target_sources(lirra_editor PRIVATE
    ui/LirraEditor.cpp
    ui/LirraEditor.h)
