// Placeholder translation unit; the module's sources are listed in CMakeLists.txt.
