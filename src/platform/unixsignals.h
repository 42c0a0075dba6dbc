#pragma once

class QWidget;

// SIGTERM, SIGINT and SIGHUP (a session logging out, Ctrl+C in a terminal)
// close the window the way its close box does, so the save prompt and the
// settings file are not skipped.
void CloseOnTerminationSignals(QWidget *window);
