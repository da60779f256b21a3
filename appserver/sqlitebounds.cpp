#include "sqlitebounds.h"

#include "memorybudget.h"
#include "resultbudget.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <sqlite3.h>

namespace
{

// The bytes all temporary files hold together, and what they may hold.
std::atomic<sqlite3_int64> tempBytes{0};
sqlite3_int64 maxTempBytes = 0;

// A temporary file of the system's VFS whose size is counted: it is put right after
// this header, in the room SQLite gives the file.
struct TempFile {
    sqlite3_file base;
    sqlite3_int64 size;
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

// The heap all SQLite connections hold together, counted here rather than by SQLite's own
// statistics: those take one lock for the whole process on every allocation, and dozens
// of sessions opening their databases at once queued on it for seconds. An allocation
// the budget has no room for fails: the statement ends short of memory.
MemoryBudget heap;
qint64 nearlyFullRoom = 0; // below it a connection gives back its cache after each statement

qint64 heldBy(void *p)
{
    return qint64(::malloc_usable_size(p));
}

// What of a block counts in the results' budget as well: a large block is a value or a
// list held for a result (resultbudget::takeBlock).
qint64 asBlock(qint64 bytes)
{
    return bytes >= resultbudget::LargeBlock ? bytes : 0;
}

// Takes `more` bytes of large blocks from the results' budget (none when `more` is 0 or
// below); false when it has no room.
bool takeBlock(qint64 more)
{
    return more <= 0 || resultbudget::takeBlock(more);
}

void *boundedMalloc(int bytes)
{
    if (!heap.take(bytes))
        return nullptr;
    if (!takeBlock(asBlock(bytes))) {
        heap.giveBack(bytes);
        return nullptr;
    }
    void *p = ::malloc(size_t(bytes));
    if (!p) {
        heap.giveBack(bytes);
        resultbudget::countBlock(-asBlock(bytes));
        return nullptr;
    }
    heap.takeHeld(heldBy(p) - bytes);
    resultbudget::countBlock(asBlock(heldBy(p)) - asBlock(bytes));
    return p;
}

void boundedFree(void *p)
{
    if (!p)
        return;
    heap.giveBack(heldBy(p));
    resultbudget::countBlock(-asBlock(heldBy(p)));
    ::free(p);
}

void *boundedRealloc(void *p, int bytes)
{
    const qint64 before = heldBy(p);
    const qint64 growth = std::max<qint64>(0, bytes - before);
    const qint64 blockGrowth = std::max<qint64>(0, asBlock(bytes) - asBlock(before));
    if (growth > 0 && !heap.take(growth))
        return nullptr;
    if (!takeBlock(blockGrowth)) {
        heap.giveBack(growth);
        return nullptr;
    }
    void *q = ::realloc(p, size_t(bytes));
    if (!q) {
        heap.giveBack(growth);
        resultbudget::countBlock(-blockGrowth);
        return nullptr;
    }
    heap.takeHeld(heldBy(q) - before - growth);
    resultbudget::countBlock(asBlock(heldBy(q)) - asBlock(before) - blockGrowth);
    return q;
}

int heldSize(void *p)
{
    return int(heldBy(p));
}

int roundUp(int bytes)
{
    return (bytes + 7) & ~7;
}

int noSetUp(void *)
{
    return SQLITE_OK;
}

void noTearDown(void *) {}

const sqlite3_mem_methods BoundedHeap{boundedMalloc, boundedFree, boundedRealloc, heldSize,
                                      roundUp,       noSetUp,     noTearDown,     nullptr};

sqlite3_vfs *systemVfs = nullptr;
sqlite3_vfs boundedVfs;

TempFile *temp(sqlite3_file *f)
{
    return reinterpret_cast<TempFile *>(f);
}

// Takes the room from `from` to `to` bytes for the file, or answers false when all
// the temporary files would hold more than they may.
bool grow(TempFile *f, sqlite3_int64 to)
{
    const sqlite3_int64 more = to - f->size;
    if (more <= 0)
        return true;
    if (tempBytes.fetch_add(more) + more > maxTempBytes) {
        tempBytes.fetch_sub(more);
        return false;
    }
    f->size = to;
    return true;
}

void shrink(TempFile *f, sqlite3_int64 to)
{
    if (to < f->size) {
        tempBytes.fetch_sub(f->size - to);
        f->size = to;
    }
}

int tempClose(sqlite3_file *f)
{
    shrink(temp(f), 0);
    return temp(f)->real()->pMethods->xClose(temp(f)->real());
}
int tempRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    return temp(f)->real()->pMethods->xRead(temp(f)->real(), buffer, amount, offset);
}
int tempWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    if (!grow(temp(f), offset + amount))
        return SQLITE_FULL;
    return temp(f)->real()->pMethods->xWrite(temp(f)->real(), buffer, amount, offset);
}
int tempTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    const int rc = temp(f)->real()->pMethods->xTruncate(temp(f)->real(), size);
    if (rc == SQLITE_OK)
        shrink(temp(f), size);
    return rc;
}
int tempSync(sqlite3_file *f, int flags)
{
    return temp(f)->real()->pMethods->xSync(temp(f)->real(), flags);
}
int tempFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return temp(f)->real()->pMethods->xFileSize(temp(f)->real(), size);
}
int tempLock(sqlite3_file *f, int level)
{
    return temp(f)->real()->pMethods->xLock(temp(f)->real(), level);
}
int tempUnlock(sqlite3_file *f, int level)
{
    return temp(f)->real()->pMethods->xUnlock(temp(f)->real(), level);
}
int tempCheckReservedLock(sqlite3_file *f, int *out)
{
    return temp(f)->real()->pMethods->xCheckReservedLock(temp(f)->real(), out);
}
int tempFileControl(sqlite3_file *f, int op, void *arg)
{
    // A size hint would make the file grow past what is counted.
    if (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE)
        return SQLITE_NOTFOUND;
    return temp(f)->real()->pMethods->xFileControl(temp(f)->real(), op, arg);
}
int tempSectorSize(sqlite3_file *f)
{
    return temp(f)->real()->pMethods->xSectorSize(temp(f)->real());
}
int tempDeviceCharacteristics(sqlite3_file *f)
{
    return temp(f)->real()->pMethods->xDeviceCharacteristics(temp(f)->real());
}

const sqlite3_io_methods TempMethods = {
    1,
    tempClose,
    tempRead,
    tempWrite,
    tempTruncate,
    tempSync,
    tempFileSize,
    tempLock,
    tempUnlock,
    tempCheckReservedLock,
    tempFileControl,
    tempSectorSize,
    tempDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

constexpr int TemporaryKinds = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                               SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;

int boundedOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    if (!(flags & TemporaryKinds))
        return systemVfs->xOpen(systemVfs, name, file, flags, outFlags);
    TempFile *f = temp(file);
    f->base.pMethods = nullptr;
    f->size = 0;
    const int rc = systemVfs->xOpen(systemVfs, name, f->real(), flags, outFlags);
    if (rc == SQLITE_OK)
        f->base.pMethods = &TempMethods;
    return rc;
}

} // namespace

QString sqlitebounds::install(qint64 maxHeapBytes, qint64 maxTempBytes)
{
    heap.setTotal(maxHeapBytes);
    nearlyFullRoom = maxHeapBytes / 4;
    ::maxTempBytes = maxTempBytes;
    if (systemVfs)
        return {};
    // Each connection's page cache would begin with a block of twenty pages, all of it
    // touched at once, however few pages its idle session reads: pages are taken one by
    // one as they are read instead.
    if (sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) != SQLITE_OK ||
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK ||
        sqlite3_config(SQLITE_CONFIG_MALLOC, &BoundedHeap) != SQLITE_OK)
        return QStringLiteral("SQLite 在应用服务器设置它的内存之前已经启用，"
                              "无法按 max_sqlite_heap_bytes 限制它的内存");
    if (sqlite3_initialize() != SQLITE_OK)
        return QStringLiteral("SQLite 无法启动");
    const qint64 before = heap.room();
    void *probe = sqlite3_malloc(4096);
    const bool counted = probe && heap.room() <= before - 4096;
    sqlite3_free(probe);
    if (!counted)
        return QStringLiteral("SQLite 的内存没有经过应用服务器的计数，"
                              "无法按 max_sqlite_heap_bytes 限制它的内存");
    sqlite3_vfs *system = sqlite3_vfs_find(nullptr);
    if (!system)
        return QStringLiteral("SQLite 没有可用的文件系统");
    boundedVfs = *system;
    boundedVfs.zName = "appserver-bounded";
    boundedVfs.szOsFile = int(sizeof(TempFile)) + system->szOsFile;
    boundedVfs.xOpen = boundedOpen;
    systemVfs = system;
    if (sqlite3_vfs_register(&boundedVfs, 1) != SQLITE_OK ||
        sqlite3_vfs_find(nullptr) != &boundedVfs)
        return QStringLiteral("SQLite 的临时文件没有经过应用服务器的计数，"
                              "无法按 max_temp_bytes 限制它们");
    return {};
}

qint64 sqlitebounds::heapRoom()
{
    return heap.room();
}

// The page caches shrink before a statement fails for want of memory.
void sqlitebounds::giveBackWhenNearlyFull(sqlite3 *db)
{
    if (heap.room() < nearlyFullRoom)
        sqlite3_db_release_memory(db);
}
