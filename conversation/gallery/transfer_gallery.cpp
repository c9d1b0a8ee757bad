/*
 * transfer_gallery - pictures the transfer panels of a chat window's side
 * area while files move (not shipped): a file being sent, an offer waiting
 * for an answer and a file being received, fed with growing byte counts so
 * that the bars, the speed and the bytes show their running look. Run with a
 * folder: it saves "transfer.bmp" there from the screen and exits.
 */
#include <string>

#include "classlib/classlib.h"
#include "conversation/transfer_panels.h"
#include "engine/client_context.h"
#include "uikit/gallery_shot/gallery_shot.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    std::wstring folder = argv[1];
    g_clientContext = new ClientContext();

    LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    CWnd frame;
    frame.CreateEx(0, cls, L"传送文件", WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 40, 300, 300, NULL, NULL);
    CSendFileCtrl host;
    host.CStatic::Create(L"", WS_CHILD | WS_VISIBLE, CRect(1, 1, 299, 299), &frame, IDC_CHAT_TRANSFER_HOST);
    host.Create(&frame, NULL);
    CCSendFile* list = host.m_list;
    const int sendSize = 3 * 1048576 + 314572, receiveSize = 700 * 1024;
    int sending = list->AddItem("1A2B", TRANSFER_KIND_SEND, L"季度报告.doc", sendSize);
    list->AddItem("1A2C", TRANSFER_KIND_RECEIVE, L"会议纪要.txt", 1000);
    int receiving = list->AddItem("1A2D", TRANSFER_KIND_RECEIVE, L"photo_合影.jpg", receiveSize);
    list->HideAcceptButtons(receiving);
    // Growing totals, one report every 50 ms for 2.5 s: the speed timer ticks twice.
    for (int step = 1; step <= 50; step++) {
        list->SetProgress(sending, (long long)sendSize * step / 120);
        list->SetProgress(receiving, (long long)receiveSize * step / 80);
        GalleryPump(50);
    }
    GalleryPump(300);
    RECT rect;
    frame.GetWindowRect(&rect);
    GallerySaveScreen(rect, folder + L"\\transfer.bmp");
    host.DestroyWindow();
    frame.DestroyWindow();
    return 0;
}
