/*
 * standin_receiver.cpp - stands in for the client's main window in the
 * launcher tests.
 * Command line: <record file> <ready event name> <title>...
 * Creates one hidden top-level window per title, then sets the named event.
 * Every WM_COPYDATA a window receives is appended to the record file as one
 * line, written before the message is answered:
 *   <title index> <wparam> <dwData> <cbData> <the cbData bytes in hex>
 * The program ends when its main thread gets WM_QUIT.
 */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string>

static const wchar_t* recordFile;

static void Record(HWND window, WPARAM wparam, const COPYDATASTRUCT* data)
{
    char head[128];
    std::string line;
    const unsigned char* bytes = (const unsigned char*)data->lpData;
    HANDLE file;
    DWORD written;

    snprintf(head, sizeof(head), "%ld %llu %llu %lu ", (long)GetWindowLongPtrW(window, GWLP_USERDATA),
             (unsigned long long)wparam, (unsigned long long)data->dwData, (unsigned long)data->cbData);
    line = head;
    for (DWORD i = 0; bytes != NULL && i < data->cbData; i++) {
        char hex[3];
        snprintf(hex, sizeof(hex), "%02x", bytes[i]);
        line += hex;
    }
    line += "\n";
    file = CreateFileW(recordFile, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    WriteFile(file, line.data(), (DWORD)line.size(), &written, NULL);
    CloseHandle(file);
}

static LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_COPYDATA) {
        Record(window, wparam, (const COPYDATASTRUCT*)lparam);
        return TRUE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    WNDCLASSW windowClass = {};
    HANDLE ready;
    MSG message;

    if (args == NULL || count < 3)
        return 2;
    recordFile = args[1];
    windowClass.lpfnWndProc = ReceiverProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"VantriLauncherTestReceiver";
    if (!RegisterClassW(&windowClass))
        return 3;
    for (int i = 3; i < count; i++) {
        HWND window = CreateWindowExW(0, windowClass.lpszClassName, args[i], WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL,
                                      NULL, instance, NULL);
        if (window == NULL)
            return 4;
        SetWindowLongPtrW(window, GWLP_USERDATA, i - 3);
    }
    ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, args[2]);
    if (ready == NULL)
        return 5;
    SetEvent(ready);
    CloseHandle(ready);
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    LocalFree(args);
    return 0;
}
