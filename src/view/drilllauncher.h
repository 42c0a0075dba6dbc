#pragma once

#include "drill/drillsetup.h"

class DictDocument;

// Alt+U and Alt+Z: the set-up dialog, the words the dictionary lacks taken
// over through the question and headword dialogs, then the run dialog.
void runDrill(DictDocument &document, DrillKind kind);
