/*
 * crash_exit.cpp - compiled into every test and benchmark program (an
 * interface source of vt_test_support): a program that faults prints what
 * faulted and ends with the exception's code at once.
 *
 * Without it Wine hands the fault to its debugger, which shows a crash
 * dialog on the test's X server that nobody ever closes: the test hung
 * until ctest's time-out and said nothing of the fault. With the dialog
 * turned off the debugger prints a backtrace but the process ends with
 * exit code 0, so a test program that died mid-run would pass.
 */
#include <windows.h>

#include <stdio.h>

namespace {

LONG WINAPI ReportAndExit(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    HMODULE module = NULL;
    wchar_t path[MAX_PATH] = L"?";
    if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             (LPCWSTR)record->ExceptionAddress, &module))
        ::GetModuleFileNameW(module, path, MAX_PATH);
    fflush(stdout);
    fprintf(stderr, "crash: exception 0x%08lX at %p (%ls+0x%llX)\n", (unsigned long)record->ExceptionCode,
            record->ExceptionAddress, path,
            (unsigned long long)((const char*)record->ExceptionAddress - (const char*)module));
    fflush(stderr);
    // Ends the process with the exception code as its exit code.
    return EXCEPTION_EXECUTE_HANDLER;
}

// Set before main, so a fault anywhere in the program is reported.
const struct CrashExitInstaller {
    CrashExitInstaller()
    {
        ::SetErrorMode(::GetErrorMode() | SEM_NOGPFAULTERRORBOX);
        ::SetUnhandledExceptionFilter(ReportAndExit);
    }
} g_crashExitInstaller;

} // namespace
