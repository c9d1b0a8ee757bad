// What the bulletin list, the bulletin viewer and the notices list share:
// the account's message database, the window's first shape (597 x 399,
// icon, title), the bottom band's buttons and lines, the list rows' heap
// texts, and closing a skinned dialog that deletes itself. UI thread only.
#ifndef VANTRI_SHELL_NOTICE_DIALOG_UTIL_H
#define VANTRI_SHELL_NOTICE_DIALOG_UTIL_H

#include "classlib/classlib.h"
#include "engine/message_db.h"
#include "uikit/skin_dlg.h"

// Size every notice window opens with.
#define NOTICE_WINDOW_WIDTH 597
#define NOTICE_WINDOW_HEIGHT 399

// The current account's message database, or NULL without an account or an
// open database.
MessageLogDb* NoticeDatabase(void);

// Gives dialog the notice size, in the middle of its owner (else of the
// work area), icon 149 (big and small) and the window text title; attaches skin (maximisable, resizable,
// with frame) with title as its caption and the minimum track size.
void InitNoticeWindow(CDialog* dialog, CSkinDlg* skin, LPCWSTR title, int minWidth, int minHeight);

// An image button of 61 x 23 with the dialog buttons' four images and caption.
void AddNoticeButton(CSkinDlg* skin, int id, int x, int y, LPCWSTR caption);

// The two lines over the bottom band at top and top + 1 (transparency 93 and 96).
void AddBandLines(CSkinDlg* skin, int top);

// Stores a heap copy of text (GBK, NULL for none) as row's item data; the
// copy is freed by DeleteRowsAndData.
void SetRowText(CListCtrl* list, int row, const char* text);
// The item-data text of a row, or NULL.
const char* RowText(const CListCtrl* list, int row);
// Frees every row's item-data text and deletes all rows.
void DeleteRowsAndData(CListCtrl* list);
// Whether the row's check box is ticked.
BOOL IsRowChecked(const CListCtrl* list, int row);
void SetRowChecked(CListCtrl* list, int row, BOOL checked);

// Closes a skinned dialog for good: marks the skin as closing, gives the
// application's main-window role back to the main dialog, clears *reference
// (when given and still pointing at dialog) and destroys the window; the
// dialog deletes itself in PostNcDestroy.
void CloseNoticeDialog(CDialog* dialog, CSkinDlg* skin, CDialog** reference);

#endif
