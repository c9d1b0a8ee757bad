// Shared helpers of the conversation tests: OLE on the test thread, the real
// Blinkface.dll registered with regsvr32 from beside the test program, the
// client's skin folder beside it (faces "Face\000.gif" ...), and a shown
// frame holding a real COleRichEditCtrl whose link clicks go to a recording
// owner window.
#ifndef VT_CONVERSATION_TESTS_SUPPORT_H
#define VT_CONVERSATION_TESTS_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/classlib.h"
#include "conversation/ole_rich_edit.h"
// TestFolder, RunRegsvr32 (Blinkface.dll beside the test program), PumpUntil.
#include "smiley/tests/smiley_test_support.h"

// A window that records the messages posted to it (link clicks).
class CRecordingWnd : public CWnd {
public:
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Posted> posted;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A shown frame with one COleRichEditCtrl (id 1001, 400 x 200 at (10, 10)),
// its default font set to a plain 9-point font, links reported to owner.
class RichEditFrame {
public:
    explicit RichEditFrame(int x = 20, int y = 20);
    ~RichEditFrame();
    CWnd frame;
    COleRichEditCtrl edit;
    CRecordingWnd owner;
    // Text typed as WM_CHAR messages, one character each.
    void Type(const wchar_t* text);
    // Adds text at the caret without any change notification.
    void InsertQuietly(const wchar_t* text);
    std::wstring Text();
    int ObjectCount();
    // The smiley file of the object at index ("" when it is no smiley).
    std::wstring SmileyFile(int index);
    LONG ObjectPosition(int index);
};

// Embedded objects of a rich edit, read as the send path reads them.
int ObjectCount(CRichEditCtrl& edit);
// Character position of embedded object index, -1 when none.
LONG ObjectPositionAt(CRichEditCtrl& edit, int index);

// Test fixture: OLE, the control registered, the client context (skin path)
// made once per process.
class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Writes a 32-bit BMP file of width x height (pixels: blue, green, red,
// unused; rows bottom-up) into the test folder; returns its path.
std::wstring WriteBmp32(const wchar_t* name, int width, int height, const std::vector<BYTE>& pixels);

// Bytes of a GBK (code page 936) string written as UTF-16 in the test.
std::string Gbk(const wchar_t* text);

// The whole character format of the character at position at of edit, as
// the rich edit keeps it (the bytes after the face name's end too); the
// selection is left on that character.
CHARFORMAT2W FormatAt(COleRichEditCtrl& edit, long at);

// One message for an open face picker: a mouse message at a client point,
// or WM_NCACTIVATE (the picker loses the activation).
struct FacePickerStep {
    UINT message;
    int x, y;
};
// The open face picker: the visible dialog window of this thread other than
// notThis, or NULL.
HWND ShownFacePicker(HWND notThis);
// Arms a 20 ms timer that waits for the face picker to open (the visible
// dialog window of this thread other than notThis), then plays the steps
// into it and leaves its window rectangle in g_playedPickerRect. Call it
// just before whatever opens the modal picker.
void PlayIntoFacePicker(std::vector<FacePickerStep> steps, HWND notThis = NULL);
extern RECT g_playedPickerRect;

#endif
