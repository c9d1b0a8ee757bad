/* shell_test_ids.h - resource ids of the shell-control tests. */
#ifndef VANTRI_UIKIT_TESTS_SHELL_TEST_IDS_H
#define VANTRI_UIKIT_TESTS_SHELL_TEST_IDS_H

/* Each IDM_ id names a menu resource; IDM_TEST_MISSING is the one the tests load to see a load
   fail. */
#define IDM_TEST_STATUS 3100
#define IDM_TEST_MISSING 3199

/* Command ids of the status menu's items, which the tests look up with MF_BYCOMMAND and compare
   with item ids. */
#define IDC_TEST_ONLINE 3201
#define IDC_TEST_AWAY 3202
#define IDC_TEST_INVISIBLE 3203
#define IDC_TEST_SETTINGS 3204
#define IDC_TEST_ABOUT 3205
#define IDC_TEST_EXIT 3206
#define IDC_TEST_SECOND 3207

#endif
