// vantri_fuzz: a seeded, deterministic mutation fuzzer over the client's
// parsers of outside input (see fuzz_targets.cpp). Not shipped; a short pass
// runs as a ctest test, full runs by hand:
//
//   vantri_fuzz [--seed N] [--inputs N | --per-target N] [--targets a,b,...]
//               [--jobs N] [--chunk N] [--limit-ms N] [--memory-mb N]
//               [--growth-mb N] [--out DIR]
//
// The supervisor splits each target's inputs into chunks and runs each chunk
// in a worker process (this program with --worker), at most --jobs at once.
// A worker publishes the number of the input it is running and its figures
// in shared memory. The supervisor ends a worker whose input runs past
// --limit-ms (a hang) or whose private memory passes --memory-mb, and notes
// one that dies (a crash: an unhandled exception, an abort or an uncaught
// C++ exception); the worker itself notes an input that grows its memory by
// more than --growth-mb. Each failing input is saved in --out as
// <target>-<kind>-<number>.bin and listed in findings.txt; the run goes on
// with the next input in a new worker. Exit status 0 when nothing failed.
// A file named "stop" in the working folder ends a run early: the running
// chunks finish and the figures of what ran are reported.
//
//   vantri_fuzz --replay target file [number seed]   runs one saved input
//   vantri_fuzz --write target number seed file      writes one input of a run
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <exception>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

// Exit codes and pseudo exception codes of a worker.
const DWORD WORKER_DONE = 0;
const DWORD WORKER_SETUP_FAILED = 90;
const LONG CODE_ABORT = 0x40000015;           // abort() (STATUS_FATAL_APP_EXIT)
const LONG CODE_UNCAUGHT_CXX = (LONG)0xE0434F4D; // a C++ exception nothing caught

// Shared between a worker and the supervisor.
struct WorkerStatus {
    volatile LONG64 current;    // number of the input running, -1 between inputs
    volatile LONG64 started;    // QueryPerformanceCounter when it started
    volatile LONG64 completed;  // inputs finished by this worker
    volatile LONG exceptionCode;
    volatile LONG64 exceptionAddress;
    double slowestMs;
    LONG64 slowestIndex;
    LONG64 peakWorkingSet; // of the worker process
    LONG64 peakIndex;      // the input that raised it last
    LONG64 maxGrowth;      // most private memory an input left above the baseline
    LONG64 growthIndex;
    LONG64 memoryFindings[16]; // inputs that grew memory past --growth-mb
    volatile LONG memoryFindingCount;
    char failure[256];
    volatile LONG64 inputLength; // the running input's bytes follow the record
};

// Room for the running input after the record (inputs are smaller).
const size_t INPUT_ROOM = 1024 * 1024;
const size_t SHARED_SIZE = sizeof(WorkerStatus) + INPUT_ROOM;

char* InputBytes(WorkerStatus* status)
{
    return (char*)(status + 1);
}

struct Options {
    uint64_t seed = 1;
    long long inputs = 1000000;
    long long perTarget = 0; // instead of the shares of inputs
    std::vector<std::string> targets;
    int jobs = 3;
    long long chunk = 5000;
    int limitMs = 10000;
    long long memoryMb = 1536;
    long long growthMb = 256;
    std::string out = "fuzz-findings";
};

double TicksPerMs()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (double)frequency.QuadPart / 1000.0;
}

LONG64 Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

void SaveInput(const std::string& out, const char* target, const char* kind, long long index, const std::string& input,
               const std::string& detail)
{
    CreateDirectoryA(out.c_str(), NULL);
    char name[512];
    snprintf(name, sizeof name, "%s\\%s-%s-%lld.bin", out.c_str(), target, kind, index);
    FILE* file = fopen(name, "wb");
    if (file != NULL) {
        fwrite(input.data(), 1, input.size(), file);
        fclose(file);
    }
    std::string list = out + "\\findings.txt";
    file = fopen(list.c_str(), "ab");
    if (file != NULL) {
        fprintf(file, "%s %s %lld %s\r\n", target, kind, index, detail.c_str());
        fclose(file);
    }
}

// ---- the worker ----

WorkerStatus* s_status = NULL;

void NoteDeath(LONG code, void* address)
{
    if (s_status != NULL) {
        s_status->exceptionCode = code;
        s_status->exceptionAddress = (LONG64)(uintptr_t)address;
    }
}

LONG WINAPI LastChance(EXCEPTION_POINTERS* info)
{
    NoteDeath((LONG)info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress);
    TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// A stack overflow may leave too little stack for the last-chance filter.
LONG WINAPI FirstChance(EXCEPTION_POINTERS* info)
{
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW)
        return EXCEPTION_CONTINUE_SEARCH;
    NoteDeath((LONG)EXCEPTION_STACK_OVERFLOW, info->ExceptionRecord->ExceptionAddress);
    TerminateProcess(GetCurrentProcess(), EXCEPTION_STACK_OVERFLOW);
    return EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int)
{
    NoteDeath(CODE_ABORT, NULL);
    TerminateProcess(GetCurrentProcess(), 3);
}

void OnTerminate()
{
    NoteDeath(CODE_UNCAUGHT_CXX, NULL);
    TerminateProcess(GetCurrentProcess(), 3);
}

const FuzzTarget* FindTarget(const std::string& name, int* number)
{
    int count = 0;
    const FuzzTarget* targets = FuzzTargets(&count);
    for (int i = 0; i < count; i++)
        if (name == targets[i].name) {
            *number = i;
            return &targets[i];
        }
    return NULL;
}

SIZE_T PrivateBytes(const PROCESS_MEMORY_COUNTERS& counters)
{
    return counters.PagefileUsage;
}

int RunWorker(int argc, wchar_t** argv)
{
    // --worker target first count seed mapping out growth-mb
    if (argc < 9)
        return WORKER_SETUP_FAILED;
    char target[64], mapping[128], out[512];
    WideCharToMultiByte(CP_ACP, 0, argv[2], -1, target, sizeof target, NULL, NULL);
    WideCharToMultiByte(CP_ACP, 0, argv[6], -1, mapping, sizeof mapping, NULL, NULL);
    WideCharToMultiByte(CP_ACP, 0, argv[7], -1, out, sizeof out, NULL, NULL);
    long long first = _wtoi64(argv[3]);
    long long count = _wtoi64(argv[4]);
    uint64_t seed = _wcstoui64(argv[5], NULL, 10);
    long long growthLimit = _wtoi64(argv[8]) * 1024 * 1024;

    HANDLE shared = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, mapping);
    s_status = shared ? (WorkerStatus*)MapViewOfFile(shared, FILE_MAP_ALL_ACCESS, 0, 0, SHARED_SIZE) : NULL;
    if (s_status == NULL)
        return WORKER_SETUP_FAILED;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(LastChance);
    AddVectoredExceptionHandler(1, FirstChance);
    signal(SIGABRT, OnAbort);
    std::set_terminate(OnTerminate);

    int number = 0;
    const FuzzTarget* fuzzTarget = FindTarget(target, &number);
    if (fuzzTarget == NULL || !fuzzTarget->setUp()) {
        snprintf(s_status->failure, sizeof s_status->failure, "set-up of %s failed", target);
        return WORKER_SETUP_FAILED;
    }
    FuzzCorpus corpus = fuzzTarget->corpus();
    double ticksPerMs = TicksPerMs();
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    SIZE_T baseline = 0;
    for (long long i = 0; i < count; i++) {
        long long index = first + i;
        std::string input = FuzzMakeInput(corpus, seed, number, index);
        FuzzRandom side = FuzzSideRandom(seed, number, index);
        // The supervisor saves it from here when it fails.
        s_status->inputLength = (LONG64)(input.size() < INPUT_ROOM ? input.size() : INPUT_ROOM);
        memcpy(InputBytes(s_status), input.data(), (size_t)s_status->inputLength);
        s_status->started = Now();
        s_status->current = index;
        fuzzTarget->run(input, side);
        LONG64 ended = Now();
        s_status->current = -1;
        double ms = (double)(ended - s_status->started) / ticksPerMs;
        if (ms > s_status->slowestMs) {
            s_status->slowestMs = ms;
            s_status->slowestIndex = index;
        }
        GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
        if ((LONG64)counters.PeakWorkingSetSize > s_status->peakWorkingSet) {
            s_status->peakWorkingSet = (LONG64)counters.PeakWorkingSetSize;
            s_status->peakIndex = index;
        }
        SIZE_T privateBytes = PrivateBytes(counters);
        if (i == 0 || privateBytes < baseline)
            baseline = privateBytes;
        LONG64 growth = (LONG64)(privateBytes - baseline);
        if (growth > s_status->maxGrowth) {
            s_status->maxGrowth = growth;
            s_status->growthIndex = index;
        }
        if (growth > growthLimit) {
            LONG n = s_status->memoryFindingCount;
            if (n < 16)
                s_status->memoryFindings[n] = index;
            s_status->memoryFindingCount = n + 1;
            SaveInput(out, target, "memory", index, input,
                      "private bytes grew by " + std::to_string(growth / (1024 * 1024)) + " MB");
            baseline = privateBytes;
        }
        s_status->completed = i + 1;
    }
    // Engine threads may still run: end at once, without run-time clean-up.
    fflush(NULL);
    TerminateProcess(GetCurrentProcess(), WORKER_DONE);
    return WORKER_DONE;
}

// ---- the supervisor ----

struct TargetFigures {
    long long inputs = 0, crashes = 0, hangs = 0, memory = 0;
    double slowestMs = 0;
    long long slowestIndex = -1;
    long long peakWorkingSet = 0, peakIndex = -1;
    long long maxGrowth = 0, growthIndex = -1;
    double busyMs = 0;
};

struct Chunk {
    int target;
    long long first;
    long long count;
};

struct Slot {
    bool busy = false;
    Chunk chunk;
    HANDLE process = NULL;
    HANDLE mapping = NULL;
    WorkerStatus* status = NULL;
    LONG64 launched = 0;
};

bool Launch(const Options& options, Slot* slot, int serial)
{
    const FuzzTarget* targets;
    int count = 0;
    targets = FuzzTargets(&count);
    char mappingName[128];
    snprintf(mappingName, sizeof mappingName, "vantri-fuzz-%lu-%d", GetCurrentProcessId(), serial);
    slot->mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, (DWORD)SHARED_SIZE, mappingName);
    if (slot->mapping == NULL)
        return false;
    slot->status = (WorkerStatus*)MapViewOfFile(slot->mapping, FILE_MAP_ALL_ACCESS, 0, 0, SHARED_SIZE);
    if (slot->status == NULL)
        return false;
    memset((void*)slot->status, 0, sizeof(WorkerStatus));
    slot->status->current = -1;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(NULL, self, MAX_PATH);
    char arguments[1024];
    snprintf(arguments, sizeof arguments, " --worker %s %lld %lld %llu %s \"%s\" %lld",
             targets[slot->chunk.target].name, slot->chunk.first, slot->chunk.count,
             (unsigned long long)options.seed, mappingName, options.out.c_str(), options.growthMb);
    wchar_t wideArguments[1024];
    MultiByteToWideChar(CP_ACP, 0, arguments, -1, wideArguments, 1024);
    std::wstring line = std::wstring(L"\"") + self + L"\"" + wideArguments;
    std::vector<wchar_t> command(line.begin(), line.end());
    command.push_back(0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(NULL, command.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &info))
        return false;
    CloseHandle(info.hThread);
    slot->process = info.hProcess;
    slot->launched = Now();
    slot->busy = true;
    return true;
}

void Release(Slot* slot)
{
    UnmapViewOfFile((void*)slot->status);
    CloseHandle(slot->mapping);
    CloseHandle(slot->process);
    slot->status = NULL;
    slot->mapping = NULL;
    slot->process = NULL;
    slot->busy = false;
}

// Takes in the figures of a worker that ended.
void Collect(const Slot& slot, TargetFigures* figures, double ticksPerMs)
{
    const WorkerStatus* s = slot.status;
    if (s->slowestMs > figures->slowestMs) {
        figures->slowestMs = s->slowestMs;
        figures->slowestIndex = s->slowestIndex;
    }
    if (s->peakWorkingSet > figures->peakWorkingSet) {
        figures->peakWorkingSet = s->peakWorkingSet;
        figures->peakIndex = s->peakIndex;
    }
    if (s->maxGrowth > figures->maxGrowth) {
        figures->maxGrowth = s->maxGrowth;
        figures->growthIndex = s->growthIndex;
    }
    figures->memory += s->memoryFindingCount;
    figures->inputs += s->completed;
    figures->busyMs += (double)(Now() - slot.launched) / ticksPerMs;
}

std::string Hex(LONG64 value)
{
    char text[32];
    snprintf(text, sizeof text, "0x%llx", (unsigned long long)value);
    return text;
}

int RunSupervisor(const Options& options)
{
    int count = 0;
    const FuzzTarget* targets = FuzzTargets(&count);
    std::vector<int> chosen;
    for (int i = 0; i < count; i++) {
        bool wanted = options.targets.empty();
        for (const std::string& name : options.targets)
            wanted = wanted || name == targets[i].name;
        if (wanted)
            chosen.push_back(i);
    }
    int shares = 0;
    for (int i : chosen)
        shares += targets[i].share;
    std::vector<Chunk> chunks;
    std::vector<long long> planned(count, 0);
    for (int i : chosen) {
        long long total = options.perTarget > 0 ? options.perTarget : options.inputs * targets[i].share / shares;
        planned[i] = total;
        for (long long first = 0; first < total; first += options.chunk)
            chunks.push_back({i, first, total - first < options.chunk ? total - first : options.chunk});
    }
    // Interleave the targets, so that slow and fast ones share the jobs.
    std::vector<Chunk> order;
    for (size_t round = 0; order.size() < chunks.size(); round++)
        for (int i : chosen) {
            size_t seen = 0;
            for (const Chunk& c : chunks)
                if (c.target == i && seen++ == round)
                    order.push_back(c);
        }

    std::vector<TargetFigures> figures(count);
    std::vector<Slot> slots(options.jobs);
    double ticksPerMs = TicksPerMs();
    LONG64 limitTicks = (LONG64)(options.limitMs * ticksPerMs);
    size_t next = 0;
    int serial = 0;
    bool setupFailed = false;
    bool stopping = false;
    LONG64 began = Now();
    printf("fuzzing %llu chunks of up to %lld inputs, seed %llu, %d jobs\n", (unsigned long long)order.size(),
           options.chunk,
           (unsigned long long)options.seed, options.jobs);
    fflush(stdout);
    for (;;) {
        bool anyBusy = false;
        // A file "stop" in the working folder ends the run after the running chunks.
        if (!stopping && GetFileAttributesA("stop") != INVALID_FILE_ATTRIBUTES) {
            stopping = true;
            printf("stop asked: finishing the running chunks\n");
            fflush(stdout);
        }
        for (Slot& slot : slots) {
            if (!slot.busy && next < order.size() && !setupFailed && !stopping) {
                slot.chunk = order[next++];
                if (!Launch(options, &slot, serial++)) {
                    fprintf(stderr, "cannot start a worker (%lu)\n", GetLastError());
                    return 2;
                }
            }
            if (!slot.busy)
                continue;
            anyBusy = true;
            const FuzzTarget& target = targets[slot.chunk.target];
            TargetFigures& f = figures[slot.chunk.target];
            WorkerStatus* s = slot.status;
            bool ended = WaitForSingleObject(slot.process, 0) == WAIT_OBJECT_0;
            LONG64 current = s->current;
            bool during = current >= 0; // failed while running an input
            const char* kind = NULL;
            std::string detail;
            if (ended) {
                DWORD code = 0;
                GetExitCodeProcess(slot.process, &code);
                if (s->completed == slot.chunk.count && code == WORKER_DONE) {
                    Collect(slot, &f, ticksPerMs);
                    printf("%s: %lld inputs done\n", target.name, f.inputs);
                    fflush(stdout);
                    Release(&slot);
                    continue;
                }
                if (current < 0 && s->completed > 0 && code != WORKER_SETUP_FAILED)
                    current = slot.chunk.first + s->completed - 1; // died after its last input (another thread)
                if (code == WORKER_SETUP_FAILED || current < 0) {
                    fprintf(stderr, "worker of %s failed outside an input (exit %lu): %s\n", target.name, code,
                            s->failure);
                    setupFailed = true;
                    Collect(slot, &f, ticksPerMs);
                    Release(&slot);
                    continue;
                }
                kind = "crash";
                detail = "exit " + Hex(code) + " exception " + Hex((DWORD)s->exceptionCode) + " at " +
                         Hex(s->exceptionAddress);
                f.crashes++;
            } else if (current >= 0 && Now() - s->started > limitTicks) {
                kind = "hang";
                detail = "still running after " + std::to_string(options.limitMs) + " ms";
                f.hangs++;
            } else {
                PROCESS_MEMORY_COUNTERS counters = {};
                counters.cb = sizeof counters;
                if (current >= 0 && GetProcessMemoryInfo(slot.process, &counters, sizeof counters) &&
                    (long long)counters.PagefileUsage > options.memoryMb * 1024 * 1024) {
                    kind = "memory";
                    detail = "private bytes " + std::to_string(counters.PagefileUsage / (1024 * 1024)) + " MB";
                    f.memory++;
                }
            }
            if (kind == NULL)
                continue;
            // The worker failed on input current: save it, go on after it.
            if (!ended) {
                TerminateProcess(slot.process, 1);
                WaitForSingleObject(slot.process, INFINITE);
            }
            int number = slot.chunk.target;
            printf("%s: %s on input %lld (%s)\n", target.name, kind, (long long)current, detail.c_str());
            fflush(stdout);
            SaveInput(options.out, target.name, kind, current,
                      std::string(InputBytes(s), (size_t)s->inputLength), detail);
            Collect(slot, &f, ticksPerMs);
            if (during)
                f.inputs++; // the failing input
            if (strcmp(kind, "hang") == 0 && options.limitMs > f.slowestMs) {
                f.slowestMs = options.limitMs;
                f.slowestIndex = current;
            }
            Chunk rest = {number, current + 1, slot.chunk.first + slot.chunk.count - (current + 1)};
            Release(&slot);
            if (rest.count > 0 && !stopping) {
                slot.chunk = rest;
                if (!Launch(options, &slot, serial++))
                    return 2;
            }
        }
        if (!anyBusy && (next >= order.size() || setupFailed || stopping))
            break;
        Sleep(20); // the supervisor's polling period, not a wait for a result
    }

    double seconds = (double)(Now() - began) / ticksPerMs / 1000.0;
    long long inputs = 0, failures = 0;
    for (int i : chosen) {
        const TargetFigures& f = figures[i];
        inputs += f.inputs;
        failures += f.crashes + f.hangs + f.memory;
        printf("%s: inputs %lld of %lld, crashes %lld, hangs %lld, memory %lld, slowest %.1f ms (input %lld), "
               "peak working set %.1f MB (input %lld), most private growth %.1f MB (input %lld), %.0f inputs/s\n",
               targets[i].name, f.inputs, planned[i], f.crashes, f.hangs, f.memory, f.slowestMs, f.slowestIndex,
               f.peakWorkingSet / 1048576.0, f.peakIndex, f.maxGrowth / 1048576.0, f.growthIndex,
               f.busyMs > 0 ? f.inputs * 1000.0 / f.busyMs : 0.0);
    }
    printf("total: inputs %lld, failures %lld, %.0f s\n", inputs, failures, seconds);
    fflush(stdout);
    return setupFailed ? 2 : failures > 0 ? 1 : 0;
}

std::string Narrow(const wchar_t* text)
{
    char buffer[1024];
    WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer, NULL, NULL);
    return buffer;
}

// --write target number seed file: writes one input of a run, to look at it.
int WriteOne(int argc, wchar_t** argv)
{
    if (argc < 6)
        return 2;
    int number = 0;
    const FuzzTarget* target = FindTarget(Narrow(argv[2]), &number);
    if (target == NULL || !target->setUp())
        return 2;
    std::string input = FuzzMakeInput(target->corpus(), _wcstoui64(argv[4], NULL, 10), number, _wtoi64(argv[3]));
    FILE* file = _wfopen(argv[5], L"wb");
    if (file == NULL)
        return 2;
    fwrite(input.data(), 1, input.size(), file);
    fclose(file);
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

// --replay target file [number seed]: runs one saved input through its
// target in this process (a crash or hang shows as it happens). The number
// and seed choose the cuts and packing as in the run (0 1 by default).
int ReplayOne(int argc, wchar_t** argv)
{
    if (argc < 4)
        return 2;
    int number = 0;
    const FuzzTarget* target = FindTarget(Narrow(argv[2]), &number);
    FILE* file = _wfopen(argv[3], L"rb");
    if (target == NULL || file == NULL || !target->setUp())
        return 2;
    std::string input;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        input.append(buffer, n);
    fclose(file);
    long long index = argc > 4 ? _wtoi64(argv[4]) : 0;
    uint64_t seed = argc > 5 ? _wcstoui64(argv[5], NULL, 10) : 1;
    FuzzRandom side = FuzzSideRandom(seed, number, index);
    LONG64 started = Now();
    target->run(input, side);
    printf("%s: %llu bytes in %.1f ms\n", target->name, (unsigned long long)input.size(),
           (double)(Now() - started) / TicksPerMs());
    fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && wcscmp(argv[1], L"--worker") == 0)
        return RunWorker(argc, argv);
    if (argc > 1 && wcscmp(argv[1], L"--write") == 0)
        return WriteOne(argc, argv);
    if (argc > 1 && wcscmp(argv[1], L"--replay") == 0)
        return ReplayOne(argc, argv);
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::wstring name = argv[i];
        std::string value = Narrow(argv[i + 1]);
        if (name == L"--seed")
            options.seed = _strtoui64(value.c_str(), NULL, 10);
        else if (name == L"--inputs")
            options.inputs = _atoi64(value.c_str());
        else if (name == L"--per-target")
            options.perTarget = _atoi64(value.c_str());
        else if (name == L"--jobs")
            options.jobs = atoi(value.c_str()) > 0 ? atoi(value.c_str()) : 1;
        else if (name == L"--chunk")
            options.chunk = _atoi64(value.c_str()) > 0 ? _atoi64(value.c_str()) : 1;
        else if (name == L"--limit-ms")
            options.limitMs = atoi(value.c_str());
        else if (name == L"--memory-mb")
            options.memoryMb = _atoi64(value.c_str());
        else if (name == L"--growth-mb")
            options.growthMb = _atoi64(value.c_str());
        else if (name == L"--out")
            options.out = value;
        else if (name == L"--targets") {
            for (size_t start = 0; start <= value.size();) {
                size_t comma = value.find(',', start);
                if (comma == std::string::npos)
                    comma = value.size();
                if (comma > start)
                    options.targets.push_back(value.substr(start, comma - start));
                start = comma + 1;
            }
        } else {
            fprintf(stderr, "unknown option %ls\n", argv[i]);
            return 2;
        }
    }
    return RunSupervisor(options);
}
