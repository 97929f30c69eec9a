// The console as one program: the start-up sequence that composes every family's windows on the
// shell's services, the event loop and the shut-down.
#pragma once

// The start-up sequence. Returns true when the console reached the point of entering the event
// loop; false when start-up ended (a failure that was shown, -version, -znc_version), with the
// process status in *status.
bool GUI_StartUp(int argc, char** argv, int* status);

// Undoes a start-up: disconnects, deletes the windows, the window manager and the resource files.
void GUI_ShutDown();

// The whole program: start-up, the event loop, the exit status.
int GUI_Main(int argc, char** argv);
