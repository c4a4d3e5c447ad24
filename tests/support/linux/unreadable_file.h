// A file that cannot be read, as a FUSE file system serves one whose store
// fails (a network share gone, a disk's bad block): it is there, regular,
// of its size, and opens, but every read of it fails with EIO. Served by the
// test process itself, from a thread, over the kernel's FUSE device:
// mounting one takes root (or CAP_SYS_ADMIN), and /dev/fuse.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

struct UnreadableFileSystem {
    std::string folder;  // where it is mounted
    int device = -1;     // /dev/fuse, as opened for it
    std::thread server;
    bool mounted = false;
};

// Mounts, over the empty folder `folder`, a file system that holds one file,
// `name`, of `size` bytes, whose reads fail. False (with `problem` saying
// why) when it cannot be mounted here.
bool mountUnreadableFile(UnreadableFileSystem* fileSystem, const std::string& folder, const std::string& name,
                         uint64_t size, std::string* problem);

// Unmounts it and ends its thread; does nothing when it was not mounted.
void unmountUnreadableFile(UnreadableFileSystem* fileSystem);
