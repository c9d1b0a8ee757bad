/*
 * classlib.h - the whole class-library layer in one include: application,
 * windows and dialogs, controls, GDI, menus, images, text and containers.
 */
#ifndef VANTRI_CLASSLIB_CLASSLIB_H
#define VANTRI_CLASSLIB_CLASSLIB_H

#include "classlib/app.h"
#include "classlib/cmd_ui.h"
#include "classlib/collections.h"
#include "classlib/common_controls.h"
#include "classlib/common_dialogs.h"
#include "classlib/controls.h"
#include "classlib/dialog.h"
#include "classlib/gdi.h"
#include "classlib/geometry.h"
#include "classlib/image.h"
#include "classlib/image_list.h"
#include "classlib/menu.h"
#include "classlib/object.h"
#include "classlib/rich_edit.h"
#include "classlib/text.h"
#include "classlib/wnd.h"

#endif
