// Library start-up and shutdown: call TKX_LibInit once before using the library and
// TKX_LibTerm once at the end.
#pragma once

// Keeps every stored class linked (so archives can create it by name), keeps freed picture
// memory for reuse (TKX_KeepPictureMemory) and registers the built-in log categories. Always 0.
int TKX_LibInit();
// Frees the library's process-wide singletons, then deletes every log category. A second call
// finds nothing left to free.
void TKX_LibTerm();
// Refers to the run-time class of every class that stored data may name, so that the linker
// keeps those classes and their registrations in every program.
void TKX_ForceLinkClasses();
// Sets the process's allocator to keep picture-sized blocks (up to 16 MB) in its heap and freed
// heap (up to 64 MB) for reuse, instead of returning them to the system after every picture.
void TKX_KeepPictureMemory();
