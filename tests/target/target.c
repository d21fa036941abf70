/* A stand-in for the big-endian ARM target: a freestanding Linux program,
 * run under qemu-armeb, that holds three queue tables. It changes a few
 * records before it calls ready(), where the tests stop it, so that only a
 * live read sees those changes, and a few more before it calls ready()
 * again, for a second stop; the tables' initial values come from
 * queues.txt and other.txt. The second table lies in a section of its own,
 * which the build places at an address with its top bit set, so that it
 * ends where its memory page ends. The third, typedTable, is declared
 * through a typedef. waitArea, from tests/mkwaits.py, holds a fourth table
 * with the threads that wait on its queues and their messages, in a section
 * of its own at a fixed address. */

struct ZEPMessageQueue {
    unsigned emptyQ, fullQ, owner, count, rptr, size, buffer;
};

extern struct ZEPMessageQueue otherTable[64] __attribute__((section(".high")));

/* A table whose type reaches the array only through a typedef. */
typedef struct ZEPMessageQueue QueueTable[64];
QueueTable typedTable = {[2] = {.owner = 9, .count = 1, .size = 4}};

#include "other.h"
#include "queues.h"

/* The target's thread record, whose layout the GDB command reads. */
struct ZEPContext {
    unsigned cpsr, r[13], sp, lr, pc;
};

struct ZEPThread {
    struct ZEPContext context;
    unsigned next;
    int priority;
    unsigned state, pid, attribute, val, joinQueue, queue;
    struct ZEPContext extra;
};

_Static_assert(sizeof(struct ZEPContext) == 68, "ZEPContext is 17 words");
_Static_assert(__builtin_offsetof(struct ZEPThread, next) == 68, "next");
_Static_assert(__builtin_offsetof(struct ZEPThread, priority) == 72, "priority");
_Static_assert(__builtin_offsetof(struct ZEPThread, state) == 76, "state");
_Static_assert(__builtin_offsetof(struct ZEPThread, pid) == 80, "pid");
_Static_assert(__builtin_offsetof(struct ZEPThread, queue) == 96, "queue");
_Static_assert(__builtin_offsetof(struct ZEPThread, extra) == 100, "extra");
_Static_assert(sizeof(struct ZEPThread) == 168, "ZEPThread is 168 bytes");

#include "waits.h"

_Static_assert(__builtin_offsetof(struct WaitArea, threads) == 1792, "threads after the table");

/* Stops here; the argument puts the second table's address in r0. */
__attribute__((noinline)) void ready(struct ZEPMessageQueue *table)
{
    __asm__ volatile("" : : "r"(table) : "memory");
}

static void exitGroup(int status)
{
    register int r0 __asm__("r0") = status;
    register int r7 __asm__("r7") = 248;

    __asm__ volatile("svc #0" : : "r"(r0), "r"(r7) : "memory");
    for (;;)
        ;
}

void _start(void)
{
    /* A record outside the table: a copy of waitArea's record 1, in this
     * frame, at both stops. */
    struct ZEPMessageQueue copy = waitArea.table[1];

    __asm__ volatile("" : : "r"(&copy) : "memory");
    /* The live changes; tests/gdb_test.py expects exactly these. */
    __zepQueues[1].count = 2;
    __zepQueues[3].owner = 11;
    __zepQueues[3].size = 12;
    __zepQueues[6].size = 0;
    __zepQueues[63].emptyQ = 0x2000fff0;
    /* The first waiting thread of waitArea's record 1. */
    waitArea.threads[0].state = 9;
    ready(otherTable);
    /* The changes that a second stop sees. */
    __zepQueues[1].count = 3;
    __zepQueues[3].size = 0;
    __zepQueues[5].owner = 2;
    /* waitArea's record 2 loses the first thread of its emptyQ list and
     * gains a message. */
    waitArea.table[2].emptyQ = ((struct ZEPThread *)waitArea.table[2].emptyQ)->next;
    waitArea.table[2].count = 1;
    ready(otherTable);
    __asm__ volatile("" : : "r"(&copy) : "memory");
    exitGroup(0);
}

/* Never called: a test sets the PC here, to keep the program running, or
 * to stop it again and again with stepi. */
void spin(void)
{
    for (;;)
        ;
}

/* Never called by the program: a test calls it from GDB. It changes what
 * waitArea's record 1 shows while the record's own fields stay as they
 * are: the priority of the second thread on its fullQ, and its oldest
 * message. */
__attribute__((noinline)) void requeue(void)
{
    waitArea.threads[1].priority = -3;
    waitArea.messages[5] = 55;
}
