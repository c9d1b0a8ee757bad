/*
 * taskbar_notifier_slide.cpp - CTaskbarNotifier's slide: the taskbar's edge
 * from the work area, the start and shown positions, and the three timers
 * (1 slide in, 2 the stay, 3 slide out). UI thread only.
 */
#include "uikit/taskbar_notifier.h"

namespace {

// Timer ids: OnTimer tells the three phases apart by id and, for the two slides, also by m_state,
// so a stale tick from another phase does nothing.
const UINT_PTR TIMER_SLIDE_IN = 1;
const UINT_PTR TIMER_STAY = 2;
const UINT_PTR TIMER_SLIDE_OUT = 3;

RECT WorkArea()
{
    // The work area starts out as the whole screen, then is replaced by the area the taskbar
    // leaves free.
    RECT work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

} // namespace

// Only the sliding axis moves, from m_start to the inner edge of the work area; e.g. FROM_BOTTOM
// with work.bottom 1040 gives y = 1040 - 160 = 880, with x kept from the start.
POINT CTaskbarNotifier::ShownPosition() const
{
    RECT work = WorkArea();
    POINT shown = m_start;
    switch (m_direction) {
    case FROM_RIGHT:
        shown.x = work.right - WIDTH;
        break;
    case FROM_LEFT:
        shown.x = work.left;
        break;
    case FROM_TOP:
        shown.y = work.top;
        break;
    default:
        shown.y = work.bottom - HEIGHT;
        break;
    }
    return shown;
}

void CTaskbarNotifier::PlaceWindow()
{
    // SWP_NOACTIVATE keeps the focus in the user's window while the pop-up moves on every tick.
    SetWindowPos((HWND)NULL, m_current.x, m_current.y, WIDTH, HEIGHT,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void CTaskbarNotifier::Show(BOOL autoHide)
{
    m_autoHide = autoHide;
    RECT work = WorkArea();
    int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    int direction;
    // A narrower work area means a side taskbar, and a work area starting at 0 puts that taskbar
    // on the right; a shorter work area with a nonzero top means a top taskbar; anything else
    // counts as bottom.
    if (work.right - work.left < screenWidth)
        direction = work.left == 0 ? FROM_RIGHT : FROM_LEFT;
    else if (work.bottom - work.top < screenHeight && work.top != 0)
        direction = FROM_TOP;
    else
        direction = FROM_BOTTOM;

    switch (m_state) {
    case STATE_HIDDEN: {
        m_direction = direction;
        int travel = direction == FROM_LEFT || direction == FROM_RIGHT ? WIDTH : HEIGHT;
        // The show time is spread over travel / STEP ticks by integer division: vertically 500 /
        // (160 / 4) = 12 ms, horizontally 500 / (237 / 4) = 500 / 59 = 8 ms.
        m_slideInInterval = (int)m_showMs / (travel / STEP);
        m_slideOutInterval = (int)m_hideMs / (travel / STEP);
        switch (direction) {
        case FROM_RIGHT:
            m_start = {work.right, work.bottom - HEIGHT};
            break;
        case FROM_LEFT:
            m_start = {work.left - WIDTH, work.bottom - HEIGHT};
            break;
        case FROM_TOP:
            m_start = {work.right - WIDTH, work.top - HEIGHT};
            break;
        default:
            m_start = {work.right - WIDTH - 10, work.bottom};
            break;
        }
        m_current = m_start;
        // Shown at the start place, outside the work area, not where the
        // window was made.
        PlaceWindow();
        ShowWindow(SW_SHOWNA);
        m_state = STATE_SLIDING_IN;
        SetTimer(TIMER_SLIDE_IN, (UINT)m_slideInInterval);
        break;
    }
    // While it is still sliding in, the window is only repainted so new texts show; the slide
    // keeps its course.
    case STATE_SLIDING_IN:
        ShowWindow(SW_SHOWNA);
        Invalidate();
        break;
    case STATE_STAYING:
        ShowWindow(SW_SHOWNA);
        Invalidate();
        // Setting an existing timer id replaces that timer, so the 3000 ms stay starts over.
        SetTimer(TIMER_STAY, m_stayMs);
        break;
    case STATE_SLIDING_OUT:
        ShowWindow(SW_SHOWNA);
        KillTimer(TIMER_SLIDE_OUT);
        SetTimer(TIMER_STAY, m_stayMs);
        // The window jumps back to the fully shown place instead of sliding in again.
        m_current = ShownPosition();
        PlaceWindow();
        m_state = STATE_STAYING;
        Invalidate();
        break;
    default:
        break;
    }
}

void CTaskbarNotifier::StartSlideOut()
{
    KillTimer(TIMER_STAY);
    m_state = STATE_SLIDING_OUT;
    SetTimer(TIMER_SLIDE_OUT, (UINT)m_slideOutInterval);
}

void CTaskbarNotifier::OnTimer(UINT_PTR id)
{
    int travel = m_direction == FROM_LEFT || m_direction == FROM_RIGHT ? WIDTH : HEIGHT;
    // +1 inwards along the axis for left and top, -1 for right and bottom.
    int sign = m_direction == FROM_LEFT || m_direction == FROM_TOP ? 1 : -1;
    BOOL alongX = m_direction == FROM_LEFT || m_direction == FROM_RIGHT;
    LONG& position = alongX ? m_current.x : m_current.y;
    LONG start = alongX ? m_start.x : m_start.y;

    if (id == TIMER_SLIDE_IN && m_state == STATE_SLIDING_IN) {
        // This is the distance still to cover: FROM_BOTTOM from y 1040, now at y 884, gives 160 -
        // (884 - 1040) * -1 = 4, one last step to 880; across 237 px the final step is 1.
        int remaining = travel - (position - start) * sign;
        if (remaining > 0) {
            // The last step stops at the shown place rather than past it.
            position += sign * (remaining < STEP ? remaining : STEP);
            PlaceWindow();
        } else {
            KillTimer(TIMER_SLIDE_IN);
            SetTimer(TIMER_STAY, m_stayMs);
            m_state = STATE_STAYING;
        }
    } else if (id == TIMER_STAY) {
        KillTimer(TIMER_STAY);
        if (m_autoHide)
            StartSlideOut();
    } else if (id == TIMER_SLIDE_OUT && m_state == STATE_SLIDING_OUT) {
        // The window steps back by STEP until the offset reaches zero or below; a 237 px slide
        // ends 3 px past the start, still outside the work area.
        if ((position - start) * sign > 0) {
            position -= sign * STEP;
            PlaceWindow();
            return;
        }
        KillTimer(TIMER_SLIDE_OUT);
        ShowWindow(SW_HIDE);
        m_state = STATE_HIDDEN;
        // Only the mail-queue notifier clears the main window's pointer, and only while it still
        // points here, before DestroyWindow frees the object.
        if (m_clickKind == CLICK_MAIL_QUEUE && m_ownerReference != NULL && *m_ownerReference == this)
            *m_ownerReference = NULL;
        DestroyWindow(); // deletes this object
    }
}
