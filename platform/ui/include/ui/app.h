// The window layer's start: the process's single application object of the toolkit lives on the
// thread that starts it (the UI thread). Windows of other threads take messages and timers but
// have no widgets.
#pragma once

namespace ui {

// Starts the layer on the calling thread with the program's arguments (toolkit options). Later
// calls do nothing. Windows created before this start it without arguments, from the main
// thread only.
void InitApplication(int argc, char** argv);
// True once the layer has started and the calling thread is its UI thread.
bool IsUiThread();
// True when the layer can show widgets (started, with a display or the offscreen platform).
bool HasWidgets();

}  // namespace ui
