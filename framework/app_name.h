// The module's application name: its file name without folder and extension
// ("vexelor" for vexelor.ds). Message boxes of the source carry it as caption.
#pragma once

const char* ModuleAppName();
