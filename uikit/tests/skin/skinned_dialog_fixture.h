/*
 * skinned_dialog_fixture.h - the fixture of the tests that put skin
 * elements on a real skinned dialog: the skin folder beside the program,
 * the application's skin colour set (where the test names one), the
 * cursor parked away from the dialog, a shown 400 x 300 popup at
 * (100, 100) with a skin attached (framed, neither maximisable nor
 * resizable), destroyed after each test.
 */
#ifndef VANTRI_UIKIT_TESTS_SKIN_SKINNED_DIALOG_FIXTURE_H
#define VANTRI_UIKIT_TESTS_SKIN_SKINNED_DIALOG_FIXTURE_H

#include <gtest/gtest.h>

#include <optional>

#include "uikit/tests/skin/skin_test_util.h"

class SkinnedDialogTest : public ::testing::Test {
protected:
    // Leaves the application's skin colour as it is: for tests that read
    // no pixel.
    SkinnedDialogTest() = default;
    // colour: the application's skin colour the dialog is painted with.
    explicit SkinnedDialogTest(COLORREF colour) : colour_(colour) {}

    // Makes the dialog and attaches the skin; a failure of either fails
    // the test.
    void SetUp() override;
    // Destroys the dialog when it is still there.
    void TearDown() override;
    // The colour of the dialog's client pixel (x, y), read through its DC.
    COLORREF At(int x, int y) { return ClientPixel(dialog.m_hWnd, x, y); }

    SkinTestDialog dialog;
    CSkinDlg skin;

private:
    std::optional<COLORREF> colour_;
};

#endif
