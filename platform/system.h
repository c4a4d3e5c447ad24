// Everything a system implements for korvil, in one list: the calls that
// differ from one system to another, each with what it must do. They are
// implemented in one folder, which CMakeLists.txt picks and which defines
// the record SystemFile in its own system_file.h (that folder is on the
// include path): platform/windows/, or platform/posix/ for every POSIX
// system, which calls the system's own calls beyond POSIX through
// platform/posix/system_extensions.h (Linux's in platform/linux/, plain
// POSIX ones in platform/posix/plain/). Where the systems differ below,
// "POSIX" is platform/posix/, and "Linux" what platform/linux/ adds.
//
// The services the loader and the viewer call (crash_report.h, file_view.h,
// memory_blocks.h, message_box.h, page_fault_guard.h, process_start.h) are
// implemented once, in platform/ itself, with these: what does not depend on
// the system (the tests' fault hook, the mapped range's bounds and rounding,
// the read that goes on after a short one, which blocks are large, the
// guarded range's first page, the crash line's words, the resets of a
// closed file) is there, not here. Where a service is the system's call and
// nothing more, the system implements the service's own function, whose
// header is its one contract:
// - formatTextWithName (text_formatting.h);
// - pageFaultGuardIsArmed (page_fault_guard.h);
// - prepareWindowStart (window_start.h) and watchCurrentWindow
//   (window_presence.h), built into korvil alone, not into the loader.
// The pixel conversion (pixels/) is korvil's own on every system.
//
// Where a system has no such thing, its function says so and does nothing
// (as Windows' systemPrefetchPages).
#pragma once

#include <cstddef>
#include <cstdint>

#include "system_file.h"

// --- Files (file_view.h) --------------------------------------------------

// Opens `fileName` for reading when it is an existing, non-empty regular
// file (on Windows, a disk file), letting others read it too; its size goes
// to `size`, and what the system needs to read, map and close it to `file`.
// Anything else (a FIFO, a socket, a device, a directory, a pipe) is refused
// at once, never waited for. What another program holding the file does to
// the open is the system's own:
// - POSIX: as the system opens it for other readers; on Linux, a lease
//   holder (as Samba takes for files its clients have open) is waited for
//   until it gives way;
// - Windows: a file another program has open for writing is refused, since
//   korvil shares it with readers only.
// False when it cannot be opened or is refused.
bool systemOpenFile(const char* fileName, SystemFile* file, uint64_t* size);

// What the offset of a mapping in the file must be a multiple of: the page
// size on POSIX, the allocation granularity (64 KiB) on Windows.
uint64_t systemMappingGranularity();

// Maps the `size` bytes from `offset` of the open file read-only, `offset`
// a multiple of systemMappingGranularity() and the bytes within the file's
// size; keeps in `file` what unmapping needs. No page is read yet. The
// mapping's first byte, or null when it cannot be mapped (nothing is then
// kept). Another program may still shrink the file while it is mapped:
// reading a page past its new end then faults (page_fault_guard.h).
const uint8_t* systemMapFile(SystemFile* file, uint64_t offset, size_t size);

// Undoes systemMapFile; called only after it succeeded.
void systemUnmapFile(SystemFile* file);

// Reads at most `count` bytes (1 or more) from `offset` of the open file
// into `destination`, with one read of the system's, tried again when a
// signal interrupted it before it read anything. How many it read, 1 or
// more; 0 when the file ends at `offset`; -1 when the system could not read
// them (an I/O error).
ptrdiff_t systemReadFilePart(const SystemFile* file, uint64_t offset, void* destination, size_t count);

// The open file's size now, in `size`; false when it cannot be found.
bool systemFileSize(const SystemFile* file, uint64_t* size);

// Closes the file systemOpenFile opened; called only after it succeeded.
void systemCloseFile(SystemFile* file);

// --- Memory blocks (memory_blocks.h) ----------------------------------------

// A block of `size` bytes for the load's own records, uninitialised or
// zero-filled; null when refused. Released with systemReleaseWorkingBlock,
// which is never given null.
void* systemAllocateWorkingBlock(size_t size);
void* systemAllocateZeroedWorkingBlock(size_t size);
void systemReleaseWorkingBlock(void* block);

// Blocks of 1 MiB or more that a load writes whole, or nearly so, soon
// after it has them: a zero-filled one for the load's own records, released
// with systemReleaseLargeBlock given the same size, and one for a result,
// which the caller releases with free. Null when refused. Where the system
// backs memory with pages larger than its usual ones on request, these are
// placed and advised so that it can, before anything is written to them;
// no more memory is used or held than for the block itself:
// - POSIX: on Linux, transparent huge pages (2 MiB on x86-64) unless the
//   system has them switched off ("never"): a block that can hold one
//   starts at a multiple of their size and is advised with MADV_HUGEPAGE.
//   The zero-filled block is mapped from the system for itself (a larger
//   mapping trimmed to the block, or, where the address space has no room
//   for that, the block alone), the result comes aligned from the C heap
//   (which may keep the address space before it, never touched). Elsewhere
//   as any block, zero-filled ones mapped from the system.
// - Windows: as any block, from the C heap. Its large pages need a
//   privilege (SeLockMemoryPrivilege, "Lock pages in memory") that ordinary
//   users lack, and are never paged out: korvil does without them.
void* systemAllocateZeroedLargeBlock(size_t size);
void systemReleaseLargeBlock(void* block, size_t size);
void* systemAllocateLargeResultBlock(size_t size);

// Has the system fill in the pages of the `size` bytes from `block` (memory
// of the process's own, about to be written whole) at once, where it can,
// instead of one fault a page as the writes reach them; the contents are
// unchanged. Called for large blocks only (memory_blocks.cpp says which).
// - POSIX: where the system has a call for it (Linux from 5.14 on);
// - Windows: by locking the pages, as far as the process may lock them.
void systemPrefaultPages(void* block, size_t size);

// Has the system read in the pages of the `size` bytes from `start` (a
// mapped file, about to be read whole) at once, where it can and where the
// system does not read ahead by itself. Pages that cannot be read in (a file
// cut short) are left to fault as usual, without a fault here. Called for
// large ranges only.
// - POSIX: where the system has a call for it (Linux from 5.14 on); Linux
//   advises a range that can hold a huge page for them first, unless the
//   system has them switched off, so that a file not yet in the page cache
//   is read in huge pages where its file system holds them;
// - Windows: nothing, as it reads a mapped file ahead by itself.
void systemPrefetchPages(const void* start, size_t size);

// --- Page-fault guard (page_fault_guard.h) ----------------------------------

// The size of a page of memory.
uintptr_t systemPageBytes();

// Runs `read(context)` and returns true once it returns; but when, while it
// runs, the calling thread faults reading an address from `first` (a page's
// start) up to `end` that can no longer be read (the page of a mapped file
// past its cut-short end), abandons the read there, without unwinding, and
// returns false. As page_fault_guard.h says: the guard is the calling
// thread's, an inner one takes the faults of its read while it runs, and
// every other fault goes on as it would without the guard. How a system
// sees such a fault:
// - POSIX: SIGBUS, whose handler is installed at the first guarded read and
//   hands every other SIGBUS to the disposition that was there before;
// - Windows: EXCEPTION_IN_PAGE_ERROR (EXCEPTION_ACCESS_VIOLATION under Wine),
//   taken by a vectored handler added at the first guarded read.
bool systemReadUnderPageFaultGuard(uintptr_t first, uintptr_t end, void (*read)(void* context), void* context);

// --- Message boxes (message_box.h) ------------------------------------------

// Shows `text` in a modal box titled `caption` with one OK button, and
// returns once it is dismissed or can no longer be: true when a box was
// shown, false where none could be (message_box.cpp then writes the text to
// standard error). What the box is, is the system's:
// - POSIX: SDL2's, drawn in a process of korvil's own on the display
//   korvil's window will open on; korvil's end takes the box with it (on
//   Linux, even when korvil is killed outright). None without a display or
//   SDL2.
// - Windows: MessageBoxA, owned by the window that has the keyboard focus.
//   None without a desktop (or under Wine without a display).
bool systemShowMessageBox(const char* caption, const char* text);

// --- The process's start (process_start.h) ----------------------------------

// Puts in place what process_start.h lists for this system, the crash
// report aside, which process_start.cpp installs next on every system.
void systemPrepareProcessStart(int argc, char** argv);

// --- Crash reports (crash_report.h) -----------------------------------------

// Puts in place, as the process starts, what writes crash_report.h's line
// (put together by crash_line.h's composeCrashLine, which names the phase)
// and then ends the process as it would have ended without it:
// - POSIX: handlers of SIGSEGV, SIGBUS, SIGABRT, SIGFPE and SIGILL, on a
//   stack of their own, that write the line with write(2) alone, then end
//   the process by the same signal at its default action;
// - Windows: an unhandled-exception filter that writes the line with
//   WriteFile alone and hands the exception on, as if it were not there.
void systemInstallCrashReport();
