/*
 * thread_error.cpp - the error table, the per-thread error record and its
 * log form.
 *
 * Every thread owns one ThreadError, created on its first recording and kept
 * in a thread slot whose destructor frees it when a library thread ends. Only
 * the one-time allocation of that slot is shared between threads.
 */
#include "foundation/thread_error.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "foundation/strings.h"
#include "foundation/threads.h"

/* Descending from 0 with gaps; the mail-server rows are never raised by the
 * client but keep every code's text. */
const ErrorTableRow ErrorTable[] = {
    {0, "Success"},
    {-1, "Server shutdown"},
    {-2, "Memory allocation error"},
    {-3, "Network kernel error"},
    {-4, "Cannot create socket"},
    {-5, "Timeout error"},
    {-6, "Already locked"},
    {-7, "Socket bind error"},
    {-8, "Mail root path not found"},
    {-9, "Users table file not found"},
    {-10, "Unable to create file"},
    {-12, "User not found"},
    {-13, "User already exist"},
    {-14, "Error writing users file"},
    {-15, "User profile file not found"},
    {-16, "Unable to remove file"},
    {-17, "Unable to create directory"},
    {-18, "Unable to remove directory"},
    {-19, "Unable to open file"},
    {-20, "Invalid file structure"},
    {-21, "Unable to write file"},
    {-22, "Message out of range"},
    {-23, "Message deleted"},
    {-24, "Invalid password"},
    {-25, "Users alias file not found"},
    {-26, "Alias already exist"},
    {-27, "Error writing alias file"},
    {-28, "Alias not found"},
    {-29, "Server profile not locked"},
    {-30, "Error getting peer address info"},
    {-31, "Error parsing SMTP command line"},
    {-32, "Bad return path syntax"},
    {-33, "Bad email address"},
    {-34, "Relay not allowed"},
    {-35, "Bad forward path syntax"},
    {-36, "Error getting sock address info"},
    {-37, "Error getting sock host name"},
    {-38, "Unable to know server domain"},
    {-39, "User not local"},
    {-40, "Invalid server address"},
    {-41, "Bad server response"},
    {-42, "Invalid POP3 response"},
    {-43, "POP3 links file not found"},
    {-44, "POP3 link already exist"},
    {-45, "Error writing POP3 links file"},
    {-46, "POP3 link not found"},
    {-48, "SMTP gateway file not found"},
    {-49, "SMTP gateway already exist"},
    {-50, "SMTP gateway not found"},
    {-51, "User is not a mailing list"},
    {-52, "Mailing list users table file not found"},
    {-53, "Mailing list user already exist"},
    {-54, "Mailing list user not found"},
    {-55, "Spool file not found"},
    {-56, "Invalid spool file"},
    {-58, "Spool file has reached max retry ops"},
    {-59, "SMTP relay file not found"},
    {-60, "POP3 domains file not found"},
    {-61, "POP3 domain not handled"},
    {-62, "Bad SMTP response"},
    {-63, "Config variabile not found"},
    {-64, "Bad DNS response"},
    {-65, "SMTP gateway not found"},
    {-67, "Incomplete server configuration file"},
    {-68, "Mail error loop detected"},
    {-69, "External-Alias file not found"},
    {-70, "External alias already exist"},
    {-71, "Error writing External-Alias file"},
    {-72, "External alias not found"},
    {-73, "Unable to open default user profile"},
    {-74, "Error in FINGER query"},
    {-76, "Resource already locked"},
    {-78, "No predefined mail exchanger"},
    {-79, "No more MX records"},
    {-80, "Invalid message format"},
    {-81, "[MAIL FROM:] not permitted by remote SMTP server"},
    {-82, "[RCPT TO:] not permitted by remote SMTP server"},
    {-83, "[DATA] not permitted by remote SMTP server"},
    {-84, "Invalid MX records string format"},
    {-85, "Error in function {setsockopt}"},
    {-86, "Error in function {CreateEvent}"},
    {-87, "Error in function {CreateSemaphore}"},
    {-88, "Error in function {CloseHandle}"},
    {-89, "Error in function {ReleaseSemaphore}"},
    {-90, "Error in function {_beginthreadex}"},
    {-91, "Error in function {CreateFileMapping}"},
    {-92, "Error in function {MapViewOfFile}"},
    {-93, "Error in function {UnmapViewOfFile}"},
    {-94, "Error in function {semget}"},
    {-95, "Error in function {semctl}"},
    {-96, "Error in function {semop}"},
    {-97, "Error in function {fork}"},
    {-98, "Error in function {shmget}"},
    {-99, "Error in function {shmctl}"},
    {-100, "Error in function {shmat}"},
    {-101, "Error in function {shmdt}"},
    {-102, "Error in function {opendir}"},
    {-103, "Error in function {stat}"},
    {-104, "Bad SMTP command sequence"},
    {-105, "RootDomain config var not found"},
    {-106, "Name Server for domain not found"},
    {-107, "No MX records defined for domain"},
    {-108, "Bad CTRL command syntax"},
    {-109, "Domain already exist"},
    {-110, "Bad controller login"},
    {-111, "Controller accounts file not found"},
    {-112, "RBL registered spammer (blackholes.mail-abuse.org.)"},
    {-113, "Server registered spammer IP"},
    {-114, "Truncated UDP DNS response"},
    {-115, "Unable to get UDP DNS response"},
    {-116, "Empty DNS response"},
    {-117, "Bad SmartDNSHost config syntax"},
    {-118, "User maximum mailbox size reached"},
    {-119, "Bad \"DynDnsSetup\" config syntax"},
    {-121, "Error executing external process"},
    {-122, "Bad mailproc.tab command syntax"},
    {-123, "User mail processing file not present"},
    {-124, "DNS recursion not available"},
    {-125, "External POP3 link disabled"},
    {-126, "RSS registered spammer (relays.mail-abuse.org.)"},
    {-128, "Error in custom domain processing file syntax"},
    {-129, "Not a custom domain"},
    {-130, "No more tokens"},
    {-131, "Error in function {select}"},
    {-132, "Error in function {RegisterEventSource}"},
    {-133, "No more semaphores available"},
    {-134, "Invalid semaphore"},
    {-135, "Shared memory already exist"},
    {-136, "Shared memory not exist"},
    {-138, "Semaphore not exist"},
    {-139, "Server too busy, retry later"},
    {-140, "Server does not like Your IP"},
    {-141, "End of file reached"},
    {-142, "Bad tag ( From: , etc ... ) address"},
    {-143, "Unable to extract \"MAIL FROM: <>\" address"},
    {-144, "Message rejected by server filters"},
    {-145, "Domain filter not defined"},
    {-146, "POP3 RETR operation broken in data retrieval"},
    {-147, "Invalid controller response"},
    {-148, "Controller response error"},
    {-149, "Custom domain processing incomplete"},
    {-150, "No external auth defined for requested username@domain"},
    {-151, "External authentication error"},
    {-152, "MD5 authentication failed"},
    {-153, "SMTP authentication config not found"},
    {-154, "Unknown SMTP authentication mode"},
    {-155, "Bad SMTP authentication config"},
    {-156, "Bad external program exit code"},
    {-157, "Bad SMTP command syntax"},
    {-158, "SMTP client authentication failed"},
    {-159, "Bad external SMTP auth response file syntax"},
    {-160, "Server use is forbidden"},
    {-161, "Server registered spammer domain"},
    {-162, "End of socket stream data"},
    {-163, "Bad TAB field index"},
    {-164, "Error reading file"},
    {-165, "Bad index file format"},
    {-166, "Record hash not found in index"},
    {-167, "Record not found in TAB file"},
    {-168, "Heap block alloc error"},
    {-169, "Heap block free error"},
    {-170, "Trying to unlock an unlocked resource"},
    {-171, "Resource lock entry not found"},
    {-172, "Stream line too long"},
    {-173, "Mail loop detected"},
    {-174, "Unable to move file"},
    {-175, "Error invalid Maildir sub path"},
    {-176, "Too many SMTP recipients"},
    {-177, "Error in DNS cache file format"},
    {-178, "DNS cache file expired"},
    {-179, "Error in function {mmap}"},
    {-180, "Not locked"},
    {-181, "SMTP forward gateway file not found"},
    {-182, "SMTP forward gateway not found"},
    {-183, "Operation interrupted"},
    {-184, "Error setting thread priority"},
    {-188, "Empty message sender"},
    {-189, "Mail tag \"To:\" missing"},
    {-190, "Error moading dynamic module"},
    {-191, "Error moading dynamic module symbol"},
    {-192, "No more TLS keys are available"},
    {-193, "Invalid TLS key"},
    {-194, "Error initialization failed"},
    {-195, "Error in function {sendfile}"},
    {-196, "Error in function {pthread_mutex_init}"},
    {-197, "Error in function {pthread_cond_init}"},
    {-198, "Error in function {pthread_create}"},
    {-199, "Error in function {CreateMutex}"},
    {-200, "Local spool empty"},
    {-201, "Unable to retrieve an handled domain from peer IP"},
    {-202, "Remote domain has no DNS/MX entries"},
    {-203, "Bad characters in command line"},
    {-204, "POP3 fetched message failed delivery"},
    {-205, "User configuration variable not found"},
    {-206, "ORBS registered spammer (relays.orbs.org.)"},
    {-207, "DUL registered spammer (dialups.mail-abuse.org.)"},
    {-208, "Invalid or not available POP3 connection IP"},
    {-209, "Message file not existent"},
    {-210, "Error getting disk space info"},
    {-211, "Error getting memory info"},
    {-212, "System low in disk space"},
    {-213, "System low in virtual memory"},
    {-214, "Account disabled"},
    {-215, "Bad format for DNS name record"},
    {-216, "Message exceeds fixed maximum message size"},
    {-217, "Message too big for the remote SMTP server"},
    {-218, "The peer IP is mapped"},
    {-219, "the dbinfo can't be found"},
    {-220, "Can't init the Access Freq Ctrl"},
    {-221, "Too more access"},
    {-222, "Can't init the Cur Access Ctrl"},
    {-223, "User be locked"},
    {-224, "Socket connect fail"},
    {-225, "Socket attach fail"},
    {-227, "command is too long"},
    {-228, "Pipe creation error"},
    {-229, "Init error,at ture not error"},
    {-230, "Error in function {waitpid}"},
    {-231, "Error in connect network"},
    {-232, "Error in distribute login"},
    {-233, "bad distribute command"},
    {-234, "fail to seek file"},
    {-235, "fail to sync file"},
    {-236, "controled by NetworkControl"},
    {-237, "Server already running"},
    {-238, "rejected by NetworkControl"},
    {-239, "fail to add message to mailstore"},
    {-240, "file exist"},
    {-241, "bad query inetname"},
    {-242, "query inetname too long"},
    {-243, "invaild socket"},
    {-244, "SocketList entry close"},
    {-245, "SocketList not entry"},
    {-246, "Network error not falal 1"},
    {-247, "Network error not falal 2"},
    {-248, "Network error not falal 3"},
    {-249, "Network error too many empty"},
};

// The count comes from the array size and also sizes every record's message array, so adding a row
// grows each thread's record by one pointer. Messages are addressed by row index, not by code, and
// the two differ after the first gap: code -12 sits at row 11 because -11 has no row.
const int ErrorTableCount = (int)(sizeof(ErrorTable) / sizeof(ErrorTable[0]));

namespace {

/* Slot allocation, once per process through the platform's once-initialisation
 * (other threads wait inside it until the key is published). A failing slot
 * allocation records its code and so comes back here on the allocating
 * thread: that nested call finds no key yet. */
INIT_ONCE g_slotOnce = INIT_ONCE_STATIC_INIT;
// Negative until AllocateSlot publishes a real key, so GetThreadError's range check refuses it. If
// slot allocation fails it stays negative for the rest of the process, because the
// once-initialisation has completed and is not run again.
int g_slotKey = ERR_BAD_TLS_KEY;
// Id of the thread currently inside AllocateSlot, 0 at other times. It is atomic because other
// threads read it in ErrorSlotKey while the allocating thread writes it.
std::atomic<DWORD> g_allocatingThread(0);

// Linear search over the whole table. It returns the row index, or -1 for a code with no row, such
// as -11 or any positive code.
int FindRow(int code)
{
    for (int i = 0; i < ErrorTableCount; i++) {
        if (ErrorTable[i].code == code)
            return i;
    }
    return -1;
}

// Matches the slot destructor signature. SysRunSlotDestructors passes it the ending thread's slot
// value, which is NULL for a thread that never recorded an error; FreeThreadError ignores NULL.
void DestroyRecord(void* record)
{
    FreeThreadError((ThreadError*)record);
}

// Marks the calling thread before allocating, because a failing SysAllocSlot calls SetError. That
// call comes back through GetThreadError into ErrorSlotKey, which must then return at once rather
// than enter the same once-initialisation from inside its own callback. It returns TRUE even on
// failure, so later callers take the negative key without retrying.
BOOL CALLBACK AllocateSlot(PINIT_ONCE, PVOID, PVOID*)
{
    g_allocatingThread = GetCurrentThreadId();
    int key = ERR_BAD_TLS_KEY;
    if (SysAllocSlot(&key, DestroyRecord) < 0)
        key = ERR_BAD_TLS_KEY;
    // Written before the marker is cleared. Other threads read it only after InitOnceExecuteOnce
    // returns to them, which publishes the store.
    g_slotKey = key;
    g_allocatingThread = 0;
    return TRUE;
}

int ErrorSlotKey()
{
    // The nested call from a failing allocation, described above, ends here with an invalid key,
    // so the SetError inside the allocation records nothing.
    if (g_allocatingThread == GetCurrentThreadId())
        return ERR_BAD_TLS_KEY;
    InitOnceExecuteOnce(&g_slotOnce, AllocateSlot, NULL, NULL);
    return g_slotKey;
}

} // namespace

// Creates the record lazily on the thread's first call. Every later call returns the same pointer
// from the thread's slot until the slot destructors run at thread end.
ThreadError* GetThreadError(void)
{
    int key = ErrorSlotKey();
    // Refuses both the failure key ERR_BAD_TLS_KEY and any key outside the slot table, so a failed
    // slot allocation makes every call return NULL.
    if (key < 0 || key >= SYS_SLOT_COUNT)
        return NULL;
    ThreadError* record = (ThreadError*)SysGetSlotValue(key);
    if (record)
        return record;

    /* One block: the record followed by its message slots. */
    record = (ThreadError*)calloc(1, sizeof(ThreadError) + sizeof(char*) * (size_t)ErrorTableCount);
    // On allocation failure nothing is stored, so the next call tries again.
    if (!record)
        return NULL;
    // The message pointers follow the struct in the same zeroed block, so every message starts
    // NULL and freeing the record frees the array too. For N table rows the block holds
    // sizeof(ThreadError) + N pointers.
    record->messages = (char**)(record + 1);
    // Releases the block when the slot cannot hold it, so the caller gets NULL and nothing is
    // leaked.
    if (SysSetSlotValue(key, record) < 0) {
        free(record);
        return NULL;
    }
    return record;
}

// Shifts the history by one. After recording -5, then -19, then -3, the fields read code -3,
// previous -19 and older -5.
int SetError(int code, const char* message)
{
    ThreadError* record = GetThreadError();
    if (!record)
        return ERR_NO_ERROR_RECORD;
    record->older = record->previous;
    record->previous = record->code;
    record->code = code;
    // Messages are kept per table row, not per recording. A later SetError of the same code with a
    // NULL message keeps the earlier text, and FormatError still shows it.
    if (message) {
        int row = FindRow(code);
        if (row >= 0) {
            size_t length = strlen(message);
            char* copy = (char*)calloc(1, length + 1);
            // If the copy cannot be allocated, the old text is still freed and the row becomes
            // NULL. The row loses its message, and the call still returns 0.
            if (copy)
                memcpy(copy, message, length);
            free(record->messages[row]);
            record->messages[row] = copy;
        }
    }
    // Also returned when the code has no row or the message copy failed; only a missing record is
    // reported.
    return 0;
}

// The row is looked up before the record check because the no-record fallback needs the table
// text. Calling GetThreadError here can create the thread's record as a side effect.
char* FormatError(int code)
{
    ThreadError* record = GetThreadError();
    int row = FindRow(code);
    if (!record)
        return StrDup(row >= 0 ? ErrorTable[row].text : "unknow error code");
    if (row < 0)
        return StrDup("Unknown error code");
    // Shows the message stored for this code, whenever it was recorded. For example, -19 with a
    // stored "x.cfg" gives [ErrCode=-19, tab, ErrString="Unable to open file", tab,
    // ErrInfo="x.cfg"].
    if (record->messages[row])
        return StrPrintf("[ErrCode=%d\tErrString=\"%s\"\tErrInfo=\"%s\"]", code, ErrorTable[row].text,
                         record->messages[row]);
    return StrPrintf("[ErrCode=%d\tErrString=\"%s\"]", code, ErrorTable[row].text);
}

// Frees each of the ErrorTableCount message slots, then the single block. The pointer array lives
// inside that block, so it is not freed on its own. The caller's slot value must not be used
// afterwards; SysRunSlotDestructors clears it.
void FreeThreadError(ThreadError* record)
{
    if (!record)
        return;
    for (int i = 0; i < ErrorTableCount; i++)
        free(record->messages[i]);
    free(record);
}
