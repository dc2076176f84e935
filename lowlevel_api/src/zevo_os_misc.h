// Thin operating-system layer: locks, semaphores, files, libraries, threads, clocks.
#pragma once

#include "zevo_common.h"

struct ZEVO_OS_CRITICALSECTION;
typedef intptr_t ZEVO_OS_SEMAPHORE; // -1 = no semaphore
typedef void* ZEVO_OS_FILE;
typedef void* ZEVO_OS_LIBRARY;
typedef void* ZEVO_OS_THREAD;
typedef void (*ZEVO_OS_THREAD_FUNC)(void* argument);

#define ZEVO_OS_SEMAPHORE_NONE ((ZEVO_OS_SEMAPHORE)-1)

/// Engine thread priorities: -2 lowest to 3 time critical.
#define ZEVO_THREAD_PRIORITY_LOWEST (-2)
#define ZEVO_THREAD_PRIORITY_BELOW_NORMAL (-1)
#define ZEVO_THREAD_PRIORITY_NORMAL 0
#define ZEVO_THREAD_PRIORITY_ABOVE_NORMAL 1
#define ZEVO_THREAD_PRIORITY_HIGHEST 2
#define ZEVO_THREAD_PRIORITY_TIME_CRITICAL 3

/// Critical sections: recursive for the owning thread, no time-outs.
ZEVO_RESULT ZEVO_OS_CriticalSection_Create(ZEVO_OS_CRITICALSECTION** out, bool useStatic);
ZEVO_RESULT ZEVO_OS_CriticalSection_Free(ZEVO_OS_CRITICALSECTION* section, bool useStatic);
ZEVO_RESULT ZEVO_OS_CriticalSection_Enter(ZEVO_OS_CRITICALSECTION* section);
/// Enters the section when no other thread holds it: `entered` tells whether it did.
ZEVO_RESULT ZEVO_OS_CriticalSection_TryEnter(ZEVO_OS_CRITICALSECTION* section, bool* entered);
ZEVO_RESULT ZEVO_OS_CriticalSection_Leave(ZEVO_OS_CRITICALSECTION* section);
ZEVO_RESULT ZEVO_OS_CriticalSection_IsOwner(ZEVO_OS_CRITICALSECTION* section, bool* out);

ZEVO_RESULT ZEVO_OS_Semaphore_Create(ZEVO_OS_SEMAPHORE* out);
ZEVO_RESULT ZEVO_OS_Semaphore_Free(ZEVO_OS_SEMAPHORE semaphore);
ZEVO_RESULT ZEVO_OS_Semaphore_Signal(ZEVO_OS_SEMAPHORE semaphore);
ZEVO_RESULT ZEVO_OS_Semaphore_Wait(ZEVO_OS_SEMAPHORE semaphore);
/// Waits at most `ms` milliseconds (of the monotonic clock) for the semaphore: `signalled` tells whether it came.
ZEVO_RESULT ZEVO_OS_Semaphore_WaitTimeout(ZEVO_OS_SEMAPHORE semaphore, unsigned int ms, bool* signalled);

/// Mode 0 opens an existing file for reading; mode 1 creates or truncates it for writing.
ZEVO_RESULT ZEVO_OS_File_Open(const char* name, int mode, unsigned int* outFileSize, ZEVO_OS_FILE* outHandle);
ZEVO_RESULT ZEVO_OS_File_Read(ZEVO_OS_FILE handle, void* buffer, unsigned int size, unsigned int* outBytesRead);
ZEVO_RESULT ZEVO_OS_File_Seek(ZEVO_OS_FILE handle, unsigned int position);
ZEVO_RESULT ZEVO_OS_File_Close(ZEVO_OS_FILE handle);

/// Loads a shared library; "x.dll" maps to "libx.so", looked up beside the executable first.
ZEVO_RESULT ZEVO_OS_Library_Load(const char* path, ZEVO_OS_LIBRARY* outHandle);
ZEVO_RESULT ZEVO_OS_Library_GetProcAddress(ZEVO_OS_LIBRARY handle, const char* name, void** outAddress);
ZEVO_RESULT ZEVO_OS_Library_RequireProcAddress(ZEVO_OS_LIBRARY handle, const char* name, void** outAddress);
ZEVO_RESULT ZEVO_OS_Library_Free(ZEVO_OS_LIBRARY handle);
/// The Linux file name a "x.dll" style library name maps to ("libx.so"); other names are kept.
void ZEVO_OS_Library_MapName(const char* name, char* out, int outSize);

ZEVO_RESULT ZEVO_OS_Thread_Create(const char* name, ZEVO_OS_THREAD_FUNC function, void* argument, int priority,
                                  unsigned int stackSize, ZEVO_OS_THREAD* outHandle);
/// Releases the handle of a thread that has ended; does not wait for it.
ZEVO_RESULT ZEVO_OS_Thread_Destroy(ZEVO_OS_THREAD handle);
ZEVO_RESULT ZEVO_OS_Thread_GetCurrentID(uint64_t* out);
/// Native priority a given engine priority maps to (best effort on this platform).
int ZEVO_OS_Thread_MapPriority(int priority);

ZEVO_RESULT ZEVO_OS_Time_GetMs(unsigned int* out);
ZEVO_RESULT ZEVO_OS_Time_GetUs(unsigned int* out);
ZEVO_RESULT ZEVO_OS_Time_Sleep(unsigned int ms);

ZEVO_RESULT ZEVO_OS_Debug_OutputString(const char* text);

ZEVO_RESULT ZEVO_OS_DenormalFlush_Enable(unsigned int* outSaved);
ZEVO_RESULT ZEVO_OS_DenormalFlush_Restore(unsigned int saved);

ZEVO_RESULT ZEVO_OS_Init();
ZEVO_RESULT ZEVO_OS_Release();
