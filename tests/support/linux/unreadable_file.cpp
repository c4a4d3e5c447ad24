// The FUSE file system of unreadable_file.h, speaking the kernel's protocol
// (linux/fuse.h) itself: each request read from the device is answered with
// one write. It knows its root folder (node 1) and its one file (node 2).

#include "tests/support/linux/unreadable_file.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// The single file's node number, right after the root's FUSE_ROOT_ID.
constexpr uint64_t fileNode = 2;

// `error` is a positive errno, which FUSE expects negated in the header. A payload is sent only on
// success, and len covers the header plus whatever payload follows.
void reply(int device, uint64_t unique, int error, const void* payload, size_t size) {
    std::vector<uint8_t> message(sizeof(fuse_out_header) + (error == 0 ? size : 0));
    fuse_out_header header = {};
    header.len = static_cast<uint32_t>(message.size());
    header.error = -error;
    header.unique = unique;
    memcpy(message.data(), &header, sizeof header);
    if (error == 0 && size > 0) memcpy(message.data() + sizeof header, payload, size);
    (void)!write(device, message.data(), message.size());
}

// The root gets directory attributes and any other node gets those of a read-only file of `size`
// bytes, with blocks counted in 512-byte units rounded up, so 1000 bytes gives 2.
fuse_attr attributesOf(uint64_t node, uint64_t size) {
    fuse_attr attributes = {};
    attributes.ino = node;
    attributes.nlink = 1;
    attributes.blksize = 4096;
    if (node == FUSE_ROOT_ID) {
        attributes.mode = S_IFDIR | 0755;
    } else {
        attributes.mode = S_IFREG | 0444;
        attributes.size = size;
        attributes.blocks = (size + 511) / 512;
    }
    return attributes;
}

// 128 KiB, large enough for any request, given the 4096-byte max_write the init answer sets.
constexpr size_t requestBufferSize = 1 << 17;

// Reads the next request into `buffer`, its header into `in`; its length,
// or 0 once the file system is gone.
size_t readRequest(int device, std::vector<uint8_t>* buffer, fuse_in_header* in) {
    for (;;) {
        ssize_t got = read(device, buffer->data(), buffer->size());
        // An interrupted read is retried, and so is ENOENT, which the device returns for a request
        // the kernel abandoned.
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT)) continue;
        if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) return 0;  // unmounted
        memcpy(in, buffer->data(), sizeof *in);
        return static_cast<size_t>(got);
    }
}

// Answers the kernel's first request, which must be FUSE_INIT: false when it
// is not, as when the kernel speaks another byte order than this program
// (the tests of other architectures, under user-mode emulation).
bool answerInit(int device) {
    std::vector<uint8_t> buffer(requestBufferSize);
    fuse_in_header in;
    const size_t length = readRequest(device, &buffer, &in);
    // A length field that disagrees with the bytes actually read shows the header was read in the
    // other byte order.
    if (length == 0 || in.len != length || in.opcode != FUSE_INIT) return false;
    fuse_init_out out = {};
    out.major = FUSE_KERNEL_VERSION;
    out.minor = FUSE_KERNEL_MINOR_VERSION;
    out.max_write = 4096;
    reply(device, in.unique, 0, &out, sizeof out);
    return true;
}

void serve(int device, std::string name, uint64_t size) {
    std::vector<uint8_t> buffer(requestBufferSize);
    fuse_in_header in;
    while (readRequest(device, &buffer, &in) > 0) {
        const uint8_t* argument = buffer.data() + sizeof in;
        switch (in.opcode) {
            case FUSE_LOOKUP: {
                const char* looked = reinterpret_cast<const char*>(argument);
                // The lookup argument is the null-terminated name looked up; only that name, and
                // only under the root, exists.
                if (in.nodeid != FUSE_ROOT_ID || name != looked) {
                    reply(device, in.unique, ENOENT, nullptr, 0);
                    break;
                }
                fuse_entry_out out = {};
                out.nodeid = fileNode;
                out.attr = attributesOf(fileNode, size);
                reply(device, in.unique, 0, &out, sizeof out);
                break;
            }
            case FUSE_GETATTR: {
                fuse_attr_out out = {};
                out.attr = attributesOf(in.nodeid, size);
                reply(device, in.unique, 0, &out, sizeof out);
                break;
            }
            case FUSE_OPEN: {
                fuse_open_out out = {};
                out.fh = 1;
                // Direct I/O keeps the kernel from serving reads from its cache, so every read
                // reaches FUSE_READ and fails.
                out.open_flags = FOPEN_DIRECT_IO;
                reply(device, in.unique, 0, &out, sizeof out);
                break;
            }
            // Every read of the file fails with an I/O error, while lookup, attributes and open
            // all succeed.
            case FUSE_READ: reply(device, in.unique, EIO, nullptr, 0); break;
            case FUSE_FLUSH:
            case FUSE_RELEASE: reply(device, in.unique, 0, nullptr, 0); break;
            case FUSE_FORGET:
            case FUSE_BATCH_FORGET:
            // The protocol expects no reply to these, and sending one would be an error.
            case FUSE_INTERRUPT: break;  // answered by nothing
            // The kernel's last request: answer it and stop serving.
            case FUSE_DESTROY: reply(device, in.unique, 0, nullptr, 0); return;
            // Any other request is declined as not implemented.
            default: reply(device, in.unique, ENOSYS, nullptr, 0); break;
        }
    }
}

}  // namespace

bool mountUnreadableFile(UnreadableFileSystem* fileSystem, const std::string& folder, const std::string& name,
                         uint64_t size, std::string* problem) {
    fileSystem->folder = folder;
    fileSystem->device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fileSystem->device < 0) {
        *problem = std::string("no /dev/fuse: ") + strerror(errno);
        return false;
    }
    // The device descriptor ties the mount to this process's server; rootmode is the octal
    // directory type of the root.
    const std::string options =
        "fd=" + std::to_string(fileSystem->device) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
    if (mount("korvil-test", folder.c_str(), "fuse.korvil-test", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        *problem = std::string("a FUSE file system cannot be mounted here (it takes root): ") + strerror(errno);
        close(fileSystem->device);
        fileSystem->device = -1;
        return false;
    }
    // Set before the init exchange, so unmountUnreadableFile below does undo the mount when that
    // exchange fails.
    fileSystem->mounted = true;
    if (!answerInit(fileSystem->device)) {
        unmountUnreadableFile(fileSystem);
        *problem = "the kernel's FUSE requests are not in this program's byte order (user-mode emulation)";
        return false;
    }
    // The server thread starts only after init has been answered on this thread, and it takes its
    // own copies of the name and size.
    fileSystem->server = std::thread(serve, fileSystem->device, name, size);
    return true;
}

void unmountUnreadableFile(UnreadableFileSystem* fileSystem) {
    if (!fileSystem->mounted) return;
    // A detached unmount succeeds even while a load still holds the file open.
    umount2(fileSystem->folder.c_str(), MNT_DETACH);
    // The device ends the server's read once nothing is mounted from it.
    if (fileSystem->server.joinable()) fileSystem->server.join();
    // Closed only after the join, so the server never reads from a descriptor that has already
    // been closed.
    close(fileSystem->device);
    fileSystem->device = -1;
    fileSystem->mounted = false;
}
