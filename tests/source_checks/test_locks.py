#!/usr/bin/env python3
"""The lock check on small trees made for each case."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import locks  # noqa: E402
from tree_cases import assert_cases  # noqa: E402


class LocksTest(unittest.TestCase):
    CASES = [
        # (file, line of code, reported)
        ("engine/send_queue.cpp", "static volatile LONG s_held = 0;", True),
        ("engine/send_queue.cpp", "static std::atomic<bool> s_held(false);", False),
        ("classlib/com/com_module.h", "    volatile LONG m_lockCount;", True),
        ("shell/flags.cpp", "volatile unsigned int g_count;", True),
        ("foundation/threads.cpp", "    volatile char* block = (volatile char*)alloca(shift + 4);", False),
        ("engine/webmail.cpp", "static SRWLOCK g_receiverLock = SRWLOCK_INIT;", True),
        ("classlib/window_map.cpp", "    AcquireSRWLockShared(&map.lock);", True),
        ("engine/webmail.cpp", "static SysOnceLock g_receiverLock = SYS_ONCE_LOCK_INIT;", False),
        ("uikit/my_edit.cpp", "    m_mutex = ::CreateMutexW(NULL, FALSE, NULL);", True),
        ("conversation/ole.cpp", "    m_mutex = CreateMutex(NULL, FALSE, NULL);", True),
        ("foundation/threads.cpp", "    HANDLE mutex = CreateMutexW(NULL, FALSE, NULL);", False),
        ("uikit/my_edit.cpp", "    m_mutex = SysCreateMutex();", False),
        ("engine/roster_store.h", "    CRITICAL_SECTION lock;", False),
        ("engine/send_queue.cpp", "// was: static volatile LONG s_held = 0;", False),
        ("engine/send_queue.cpp", "/* no SRWLOCK here */", False),
        ("engine/tests/flags_test.cpp", "static volatile LONG s_seen = 0;", False),
        ("uikit/bench/paint_bench.cpp", "    volatile unsigned long sink = 0;", False),
    ]

    def test_cases(self):
        assert_cases(self, [([(path, "#include <windows.h>\n%s\n" % code)], (path, 2) if reported else None)
                            for path, code, reported in self.CASES],
                     locks.wrong_locks)


if __name__ == "__main__":
    unittest.main()
