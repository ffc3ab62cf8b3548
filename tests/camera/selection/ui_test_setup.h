// What the module's start does for its dialogs, done for a test program that
// carries the module's resources itself.
#pragma once

// Makes this program the module whose templates the dialogs load, builds the
// activation context from its manifest and registers the common controls in it.
void PrepareModuleDialogs();
