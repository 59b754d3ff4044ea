// A translation unit that carries a shared precompiled header: the one of a kind
// of library (DovrentaLibrary.cmake) or the one of the tests.
