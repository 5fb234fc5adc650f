// The program holds passwords and their digests in memory: a core dump would write them
// to disk, and a process of the same user could read them from its memory.
#pragma once

// Sets the core size limit to zero (soft and hard) and makes the process not dumpable,
// which also keeps other processes of the same user from reading its memory. Called first
// thing at start, before any password can be typed.
void DisableCoreDumps();
