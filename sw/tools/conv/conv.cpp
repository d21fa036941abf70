// conv: prints the usage report of a message-queue table copied byte for
// byte out of a big-endian target, one block per queue record.

#include <cerrno>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <type_traits>

typedef std::uint32_t u32;
typedef std::int32_t s32;

// An address in the target's 32-bit memory. It is printed, never followed,
// so it stays 4 bytes wide whatever the host's pointers are; T names what
// it points to on the target.
template <typename T> using TargetAddr = u32;

typedef s32 ZEPMessage;

struct ZEPContext {
    u32 cpsr;
    u32 r[13];
    u32 sp;
    u32 lr;
    u32 pc;
};

struct ZEPThread {
    ZEPContext context;
    TargetAddr<ZEPThread> next;
    s32 priority;
    u32 state;
    u32 pid;
    u32 attribute;
    TargetAddr<void> val;
    TargetAddr<ZEPThread> joinQueue;
    TargetAddr<TargetAddr<ZEPThread>> queue;
    ZEPContext extra;
};

struct ZEPMessageQueue {
    TargetAddr<ZEPThread> emptyQ;
    TargetAddr<ZEPThread> fullQ;
    u32 owner;
    s32 count;
    s32 rptr;
    s32 size;
    TargetAddr<ZEPMessage> buffer;
};

// The dump is read straight into the table, so the record must have the
// target's layout exactly: seven 4-byte fields, no padding.
static_assert(std::is_trivially_copyable_v<ZEPMessageQueue>);
static_assert(sizeof(ZEPMessageQueue) == 28);
static_assert(offsetof(ZEPMessageQueue, owner) == 8);
static_assert(offsetof(ZEPMessageQueue, size) == 20);
static_assert(offsetof(ZEPMessageQueue, buffer) == 24);
static_assert(sizeof(ZEPContext) == 17 * sizeof(u32));
static_assert(sizeof(ZEPThread) == 2 * sizeof(ZEPContext) + 8 * sizeof(u32));

static ZEPMessageQueue __zepQueues[64];
static u32 nqueues;

static_assert(sizeof __zepQueues == 1792);
static const unsigned tableSize = sizeof __zepQueues;

static const char *const __processes[] = {
    "anchor", "compass", "vq", "pz", "lq0", "lq1", "bva", "gimlet",
    "cav",    "jm",      "tz", "xy", "jm",  "ueb", "hod", "mirador",
};

static_assert(std::size(__processes) == 16);

// Rewrites every 32-bit word of the table, read as big-endian bytes, in
// the host's own order. Assembling each word from its bytes is right on
// hosts of either byte order.
static void fromBigEndian()
{
    auto *bytes = reinterpret_cast<unsigned char *>(__zepQueues);

    for (std::size_t at = 0; at < sizeof __zepQueues; at += 4) {
        u32 word = u32{bytes[at]} << 24 | u32{bytes[at + 1]} << 16 | u32{bytes[at + 2]} << 8 |
                   u32{bytes[at + 3]};
        std::memcpy(bytes + at, &word, sizeof word);
    }
}

// Loads up to 64 whole records. A read error ends the dump like the end of
// the file does; with no record read at all the caller tells it apart by
// the stream's error indicator, so the message here is only for a dump
// that is really too short.
static int initQueues(FILE *fp)
{
    nqueues = static_cast<u32>(std::fread(__zepQueues, sizeof __zepQueues[0], 64, fp));
    if (nqueues == 0) {
        if (std::ferror(fp) == 0)
            std::printf("Did not find any queues in the file\n");
        return -1;
    }
    fromBigEndian();
    return 0;
}

static const char *processName(u32 owner)
{
    if (owner >= std::size(__processes))
        return "unknown";
    return __processes[owner];
}

static void __zepGetQueueUsage(int i)
{
    const ZEPMessageQueue &q = __zepQueues[i];

    if (q.size == 0) {
        std::printf("Queue: %d (unused)\n", i);
        return;
    }
    std::printf("Queue: %d owner: %" PRId32 " (%s)\n", i, static_cast<s32>(q.owner),
                processName(q.owner));
    std::printf("  size: %" PRId32 ", count: %" PRId32 "\n", q.size, q.count);
    std::printf("  emptyQ: 0x%" PRIx32 ", fullQ: 0x%" PRIx32 "\n", q.emptyQ, q.fullQ);
}

static void __zepGetQueuesUsage()
{
    for (int i = 0; static_cast<u32>(i) < nqueues; i++)
        __zepGetQueueUsage(i);
    std::printf("\n");
}

// Runs the load and the report on the named dump; returns the exit status.
static int report(const char *path)
{
    FILE *fp = std::fopen(path, "rb");
    if (fp == nullptr) {
        std::printf("Cannot open %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    // Unbuffered, so that the one read below asks for the table's 1792
    // bytes and no more, whatever lies behind them. Should this fail, the
    // read is merely buffered and still correct.
    (void)std::setvbuf(fp, nullptr, _IONBF, 0);
    if (initQueues(fp) < 0) {
        if (std::ferror(fp) == 0)
            return 0;
        std::printf("Cannot read %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    __zepGetQueuesUsage();
    return 0;
}

// A report that never reached its reader is a failure, and standard error
// is the only place left to say so.
static int finish(int status)
{
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        return status;
    (void)std::fprintf(stderr, "conv: cannot write standard output: %s\n", std::strerror(errno));
    return 1;
}

int main(int argc, char *argv[])
{
    std::printf("total size = %u\n", tableSize);
    if (argc < 2) {
        // A parent may start us with no name at all, or an empty one.
        const char *name = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? argv[0] : "conv";
        std::printf("Usage: %s <file>\n", name);
        std::printf("Total size of message queue area = %u bytes\n", tableSize);
        return finish(0);
    }
    return finish(report(argv[1]));
}
