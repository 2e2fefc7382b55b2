# Shared widgets (tvn::quill) are listed here.
