target_sources(lirra_editor PRIVATE
    ui/ActionButton.cpp
    ui/ActionButton.h
    ui/LirraEditor.cpp
    ui/LirraEditor.h
    ui/PercentBar.cpp
    ui/PercentBar.h
    ui/SegmentPicker.cpp
    ui/SegmentPicker.h
    ui/ViewComponent.h
    ui/Views.h)
