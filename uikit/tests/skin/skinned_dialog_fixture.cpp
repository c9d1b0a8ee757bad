/*
 * skinned_dialog_fixture.cpp - the skinned dialog of the skin element tests
 * (see skinned_dialog_fixture.h).
 */
#include "uikit/tests/skin/skinned_dialog_fixture.h"

#include "uikit/skin_colour.h"

void SkinnedDialogTest::SetUp()
{
    UseProgramSkinFolder();
    if (colour_)
        SetAppSkinColour(*colour_);
    ::SetCursorPos(1200, 1000);
    ASSERT_TRUE(dialog.CreateShown(100, 100, 400, 300));
    ASSERT_TRUE(skin.Attach(&dialog, FALSE, FALSE, FALSE));
}

void SkinnedDialogTest::TearDown()
{
    if (dialog.m_hWnd != NULL)
        dialog.DestroyWindow();
}
