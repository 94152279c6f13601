// The libraries' shared precompiled header is made with this file (CMakeLists.txt).
