/*
 * shell_hooks.h - how the conversation windows join the shell: the shell
 * opens chat windows, hands them inbound records, shows the message manager
 * and the video dialogs only through its hook tables (shell/main_chat_hooks.h,
 * shell/main_rtc.h), which ConversationInstall fills.
 */
#ifndef VANTRI_CONVERSATION_SHELL_HOOKS_H
#define VANTRI_CONVERSATION_SHELL_HOOKS_H

// Fills the shell's hooks with the chat windows, the message manager and the
// video and invitation dialogs. Call once before the application starts (the
// program and the tests that run chat windows in the shell do).
void ConversationInstall();

#endif
