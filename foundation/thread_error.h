/*
 * thread_error.h - error codes and the per-thread error record.
 *
 * Every C-style function of the foundation and the engine reports a failure
 * twice: it returns a negative ERR_* code (or NULL) and records the code in
 * the calling thread's ThreadError through SetError. The codes and their
 * English texts live in the fixed ErrorTable; FormatError turns a code into
 * the bracketed form written to the log.
 *
 * Threads: each thread reads and writes only its own record, so nothing here
 * takes a lock except the one-time allocation of the record's thread slot.
 */
#ifndef VANTRI_FOUNDATION_THREAD_ERROR_H
#define VANTRI_FOUNDATION_THREAD_ERROR_H

/* Codes the client raises (the table holds further, never raised codes). */
enum {
    ERR_OK = 0,                 /* "Success" */
    ERR_MEMORY = -2,            /* "Memory allocation error" */
    ERR_NETWORK = -3,           /* "Network kernel error" */
    ERR_SOCKET_CREATE = -4,     /* "Cannot create socket" */
    ERR_TIMEOUT = -5,           /* "Timeout error": also every failed lock wait */
    ERR_SOCKET_BIND = -7,       /* "Socket bind error" */
    ERR_FILE_CREATE = -10,      /* "Unable to create file" */
    ERR_DIR_CREATE = -17,       /* "Unable to create directory" */
    ERR_DIR_REMOVE = -18,       /* "Unable to remove directory" */
    ERR_FILE_OPEN = -19,        /* "Unable to open file" */
    ERR_FILE_WRITE = -21,       /* "Unable to write file" */
    ERR_SOCKNAME = -36,         /* "Error getting sock address info" */
    ERR_INVALID_MESSAGE = -80,  /* "Invalid message format": a peer's answer or text that cannot be used */
    ERR_SETSOCKOPT = -85,       /* "Error in function {setsockopt}" */
    ERR_CREATE_EVENT = -86,     /* "Error in function {CreateEvent}" */
    ERR_BEGIN_THREAD = -90,     /* "Error in function {_beginthreadex}" */
    ERR_SELECT = -131,          /* "Error in function {select}" */
    ERR_FILE_READ = -164,       /* "Error reading file" */
    ERR_NO_TLS_KEYS = -192,     /* "No more TLS keys are available" */
    ERR_BAD_TLS_KEY = -193,     /* "Invalid TLS key": an unallocated slot key */
    ERR_NO_ERROR_RECORD = -194, /* "Error initialization failed" */
    ERR_CREATE_MUTEX = -199,    /* "Error in function {CreateMutex}" */
    ERR_CONNECT = -231,         /* "Error in connect network" */
    ERR_FILE_SEEK = -234,       /* "fail to seek file" */
    ERR_FILE_SYNC = -235,       /* "fail to sync file" */
    ERR_BAD_SOCKET = -243,      /* "invaild socket" */
    ERR_NET_RECV = -246,        /* "Network error not falal 1" */
    ERR_NET_EMPTY = -249        /* "Network error too many empty" */
};

/* One row of the error table. */
typedef struct ErrorTableRow {
    int code;         /* 0 or negative */
    const char* text; /* English text of the code */
} ErrorTableRow;

/* The fixed table, in descending code order from 0 (with gaps). */
extern const ErrorTableRow ErrorTable[];
/* Number of rows of ErrorTable; also the number of message slots. */
extern const int ErrorTableCount;

/* The calling thread's error record. */
typedef struct ThreadError {
    int code;        /* code recorded last */
    int previous;    /* code recorded before it */
    int older;       /* code recorded before that */
    char** messages; /* one heap text (or NULL) per ErrorTable row */
} ThreadError;

/*
 * Returns the calling thread's record, creating it on first use, or NULL
 * when it cannot be had (slot or memory exhausted). Nothing is recorded.
 */
ThreadError* GetThreadError(void);

/*
 * Records code in the thread's record (older <- previous <- code <- new).
 * When message is not NULL, a heap copy of it replaces the message stored
 * for that code (codes not in the table store no message).
 * Returns 0, or ERR_NO_ERROR_RECORD when the thread has no record.
 */
int SetError(int code, const char* message);

/*
 * Returns the log form of code as a new heap text (caller frees with free):
 *   "[ErrCode=%d\tErrString=\"%s\"\tErrInfo=\"%s\"]" with a stored message,
 *   "[ErrCode=%d\tErrString=\"%s\"]" without one,
 *   "Unknown error code" for a code not in the table;
 * without a thread record: the bare table text, or "unknow error code".
 * NULL only when the heap is exhausted.
 */
char* FormatError(int code);

/*
 * Frees every stored message and the record itself. It is the destructor of
 * the record's thread slot, run when a library thread ends. NULL is ignored.
 */
void FreeThreadError(ThreadError* record);

#endif
