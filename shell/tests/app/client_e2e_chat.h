// What the end-to-end suites do in a chat window besides typing: a face
// picked with the face button, a screen capture taken with the capture
// button and put into the input, and the picture looked for on the screen
// and in a message log; what they read off its view (the text, a message's
// header line and its receipt mark). Shared by the suites against the scripted server
// and against Prosody. The picker and the capture dialog are windows of the
// client's process, driven with posted messages as another program would;
// the capture dialog covers the screen, so a suite that takes one runs
// alone.
#ifndef VANTRI_SHELL_TESTS_APP_CLIENT_E2E_CHAT_H
#define VANTRI_SHELL_TESTS_APP_CLIENT_E2E_CHAT_H

#include <windows.h>

#include <string>
#include <vector>

#include "shell/tests/app/client_e2e_support.h"

// A picture as 32-bit pixels (blue, green, red, 0), rows bottom-up, the form
// the client writes into a message (RtfPictureGroup).
struct ClientPicture {
    int width = 0, height = 0;
    std::vector<BYTE> pixels;
    // The colour of (x, y) counted from the top, as 0x00RRGGBB.
    DWORD At(int x, int y) const;
};

// Picks face number face (0..35, a cell of the picker's first row or rows)
// with the chat window's face button: the button's click, then, in the
// picker that comes up (a dialog of the client's process, 300 x 200), the
// mouse onto the face's cell and its release. false when the picker does
// not come or does not go; the smiley is then in the chat's input.
bool PickFace(const ClientJob& job, HWND chat, int face);

// Takes a screen capture with the chat window's capture button: the click,
// then in the full-screen capture dialog a selection dragged from the
// top-left of area to its bottom-right (screen coordinates) and the finish
// button. false when the dialog, its tool bar or its end do not come; the
// capture is then in the chat's input.
bool CaptureIntoInput(const ClientJob& job, HWND chat, const RECT& area);

// The capture file a client of folder wrote (its skin's
// CatchScreen\Capture.bmp); false when it cannot be read.
bool ReadCaptureFile(const ClientFolder& folder, ClientPicture* out);

// Whether the screen shows picture inside window, pixel for pixel.
bool ScreenShowsPicture(HWND window, const ClientPicture& picture);

// The RTF group the client writes for picture into a message.
std::string PictureGroupOf(const ClientPicture& picture);

// The text of a chat window's view, asked across the processes.
std::wstring ViewText(HWND chat);
// Waits until the view of chat holds text; false at the bound.
bool WaitView(HWND chat, const std::wstring& text);
// text with every character outside printable ASCII as \uXXXX (for the
// failure messages).
std::string Escaped(const std::wstring& text);
// The line of text that holds part ("" when none does).
std::wstring LineWith(const std::wstring& text, const std::wstring& part);
// The header line of name above the first line of view that holds text (""
// when there is none). It reads "<name>  <hh:mm:ss>", and a receipt mark at
// its end comes as a space (the view's text has a space for each picture).
std::wstring HeaderBefore(const std::wstring& view, const std::wstring& name, const std::wstring& text);
// The line just above the first line of view that holds text ("" when there
// is none): the header of a one-line message, whoever's name it bears.
std::wstring LineAbove(const std::wstring& view, const std::wstring& text);
// The header ends with a receipt mark.
bool EndsWithMark(const std::wstring& header);

#endif
