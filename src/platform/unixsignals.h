#pragma once

class QWidget;

// SIGTERM, SIGINT and SIGHUP (a session logging out, Ctrl+C in a terminal)
// cancel any open dialog and then close the window the way its close box
// does, so the save prompt and the settings file are not skipped.
// Call first thing in main(): a signal that comes before the window exists
// waits for it instead of killing the program.
void installTerminationHandlers();
void closeOnTerminationSignals(QWidget *window);
