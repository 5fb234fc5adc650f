// Functions that callers look up by name in the system modules ("msimg32.dll",
// "user32.dll") through LoadLibraryW and GetProcAddress. This object is linked into every
// program that links the platform library, so the registrations always run.
