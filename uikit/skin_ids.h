// The element ids every skinned window knows: the caption buttons and the
// skin's own parts. A click on an element sends its id to the dialog as a
// message number, so these ids must stay apart from every window message
// (checked in uikit/uikit_messages.h and the messages headers above it).
#ifndef VANTRI_UIKIT_SKIN_IDS_H
#define VANTRI_UIKIT_SKIN_IDS_H

#include <windows.h>

#include "foundation/id_check.h"

#define SKIN_ID_CLOSE 32908 // closes the dialog (also the notifiers' close)
#define SKIN_ID_MAXIMIZE 11700
#define SKIN_ID_RESTORE 32909
#define SKIN_ID_MINIMIZE 11800
#define SKIN_ID_STATUS_ELEMENT 29001
#define SKIN_ID_EDIT_FRAME 51
// The taskbar notifier's paging elements.
#define NOTIFIER_PREVIOUS_ID 32940
#define NOTIFIER_NEXT_ID 32941

constexpr UINT SKIN_ELEMENT_IDS[] = {SKIN_ID_CLOSE,        SKIN_ID_MAXIMIZE,       SKIN_ID_RESTORE,
                                     SKIN_ID_MINIMIZE,     SKIN_ID_STATUS_ELEMENT, SKIN_ID_EDIT_FRAME,
                                     NOTIFIER_PREVIOUS_ID, NOTIFIER_NEXT_ID};
static_assert(IdsDistinct(SKIN_ELEMENT_IDS), "two skin elements share an id");

#endif
