// System metrics and colours from a fixed classic table; screen sizes from the screen.
#include "ui/system.h"

#include <QGuiApplication>
#include <QScreen>
#include <array>
#include <mutex>

#include "core.h"

namespace ui {

namespace {

// Answers queries for system colours, metrics and screen geometry. Colours live in a mutable,
// mutex-guarded copy of this constant table, whose row order is the colour index; reads, writes
// and resets all take that lock. A change to the colours first updates the copy, then drops the
// lock, then tells the top-level windows. Metrics tied to the screen go through GetScreenSize or
// GetWorkArea, and the others are plain constants.
constexpr std::array<COLORREF, kSysColorCount> kClassic = {
    RGB(212, 208, 200),  // SCROLLBAR
    RGB(58, 110, 165),   // BACKGROUND
    RGB(10, 36, 106),    // ACTIVECAPTION
    RGB(128, 128, 128),  // INACTIVECAPTION
    RGB(212, 208, 200),  // MENU
    RGB(255, 255, 255),  // WINDOW
    RGB(0, 0, 0),        // WINDOWFRAME
    RGB(0, 0, 0),        // MENUTEXT
    RGB(0, 0, 0),        // WINDOWTEXT
    RGB(255, 255, 255),  // CAPTIONTEXT
    RGB(212, 208, 200),  // ACTIVEBORDER
    RGB(212, 208, 200),  // INACTIVEBORDER
    RGB(128, 128, 128),  // APPWORKSPACE
    RGB(10, 36, 106),    // HIGHLIGHT
    RGB(255, 255, 255),  // HIGHLIGHTTEXT
    RGB(212, 208, 200),  // BTNFACE
    RGB(128, 128, 128),  // BTNSHADOW
    RGB(128, 128, 128),  // GRAYTEXT
    RGB(0, 0, 0),        // BTNTEXT
    RGB(212, 208, 200),  // INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // BTNHIGHLIGHT
    RGB(64, 64, 64),     // 3DDKSHADOW
    RGB(212, 208, 200),  // 3DLIGHT
    RGB(0, 0, 0),        // INFOTEXT
    RGB(255, 255, 225),  // INFOBK
    RGB(181, 181, 181),  // (unused slot)
    RGB(0, 0, 128),      // HOTLIGHT
    RGB(166, 202, 240),  // GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // MENUHILIGHT
    RGB(212, 208, 200),  // MENUBAR
};

// mu guards table, which starts as a copy of kClassic, so kClassic stays available for a reset.
struct Colors {
    std::mutex mu;
    std::array<COLORREF, kSysColorCount> table = kClassic;
};
// Created on first use and never deleted, so the mutex and table still exist while static objects
// are being destroyed at exit.
Colors& C() {
    static Colors* c = new Colors;
    return *c;
}

// Windows of the calling thread get the message directly, before the colour change returns to its
// caller. Windows of other threads get it through their queue, so this thread does not wait for
// them.
void NotifyColorChange() {
    for (HWND t : GetTopLevelWindows()) {
        if (GetWindowThreadProcessId(t) == GetCurrentThreadId()) {
            SendMessage(t, WM_SYSCOLORCHANGE, 0, 0);
        } else {
            PostMessage(t, WM_SYSCOLORCHANGE, 0, 0);
        }
    }
}

}  // namespace

// Without an application object or a primary screen the result is a fixed 1024 by 768, so callers
// always get a usable size.
Size GetScreenSize() {
    if (qGuiApp) {
        if (QScreen* s = QGuiApplication::primaryScreen())
            return {s->geometry().width(), s->geometry().height()};
    }
    return {1024, 768};
}

// Fails only on a null rect. With a screen it gives the area left over by panels and the like;
// otherwise it gives the whole GetScreenSize area, starting at 0, 0.
bool GetWorkArea(Rect* rect) {
    if (!rect) return false;
    if (qGuiApp) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            *rect = core::FromQRect(s->availableGeometry());
            return true;
        }
    }
    Size s = GetScreenSize();
    *rect = Rect(0, 0, s.cx, s.cy);
    return true;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return GetScreenSize().cx;
        case SM_CYSCREEN:
            return GetScreenSize().cy;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
            return 16;
        case SM_CYCAPTION:
            return 19;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CYMENU:
            return 19;
        case SM_CXFULLSCREEN: {
            Rect w;
            GetWorkArea(&w);
            return w.Width();
        }
        case SM_CYFULLSCREEN: {
            Rect w;
            GetWorkArea(&w);
            // Takes off the same 19 that SM_CYCAPTION reports, so a work area 768 high gives 749.
            // The two values must change together.
            return w.Height() - 19;
        }
        case SM_CXMIN:
            return 112;
        case SM_CYMIN:
            return 27;
        case SM_CXSIZE:
        case SM_CYSIZE:
            return 18;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return 4;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CYSMCAPTION:
            return 15;
        case SM_CXDRAG:
        case SM_CYDRAG:
            return 4;
        case SM_CXMENUCHECK:
        case SM_CYMENUCHECK:
            return 13;
        case SM_CXMAXIMIZED: {
            Rect w;
            GetWorkArea(&w);
            // The extra 8 is twice the SM_CXFRAME value of 4: a work area 1024 wide gives 1032.
            return w.Width() + 8;
        }
        case SM_CYMAXIMIZED: {
            Rect w;
            GetWorkArea(&w);
            return w.Height() + 8;
        }
        case SM_CMONITORS:
            return 1;
        // An index not listed gives 0, which a caller cannot tell from a real zero.
        default:
            return 0;
    }
}

// An index out of range gives 0, the same value as black.
COLORREF GetSysColor(int index) {
    if (index < 0 || index >= kSysColorCount) return 0;
    std::lock_guard<std::mutex> lock(C().mu);
    return C().table[std::size_t(index)];
}

// Entries with an index out of range are skipped while the others still apply, and the result
// stays true. If an index occurs twice, the later colour wins.
bool SetSysColors(int count, const int* indices, const COLORREF* colors) {
    if (count <= 0 || !indices || !colors) return false;
    {
        std::lock_guard<std::mutex> lock(C().mu);
        for (int i = 0; i < count; ++i) {
            if (indices[i] < 0 || indices[i] >= kSysColorCount) continue;
            // Keeps only the three colour bytes: 0xFF123456 is stored as 0x00123456.
            C().table[std::size_t(indices[i])] = colors[i] & 0x00FFFFFF;
        }
    }
    // Runs after the lock's scope has closed. A window of this thread may call GetSysColor while
    // handling the message, and std::mutex cannot be locked twice by one thread.
    NotifyColorChange();
    return true;
}

void ResetSysColors() {
    {
        std::lock_guard<std::mutex> lock(C().mu);
        C().table = kClassic;
    }
    NotifyColorChange();
}

}  // namespace ui
