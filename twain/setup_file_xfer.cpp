// DG_CONTROL / DAT_SETUPFILEXFER.
#include <windows.h>
#include <commdlg.h>

#include <cstring>

#include "framework/common_controls.h"
#include "handlers.h"

namespace {

constexpr size_t kMaxFileNameChars = 255;
static_assert(sizeof(SourceContext::transferFile) == kMaxFileNameChars + 1, "the kept name holds a whole name");

// Whether the source could write under the name, leaving it as it found it:
// a file there is opened for writing and neither truncated nor changed; an
// absent one is created and goes again when the handle closes, so that no
// empty file stands under the name if no image ever follows.
bool CanWriteUnder(const char* name) {
    HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

TW_UINT16 SetFile(SourceContext& context, TW_SETUPFILEXFER& setup) {
    // The application's field need not be terminated: read at most its 255 characters.
    char name[kMaxFileNameChars + 1];
    CopyTwainString(name, sizeof name, setup.FileName, kMaxFileNameChars);
    // A refusal leaves the kept name as it was; the transfers refuse until a name is accepted.
    context.transferFileRefused = !CanWriteUnder(name);
    // A name in no folder there is, or one that cannot be written: the application's value is bad.
    if (context.transferFileRefused) return Fail(context, TWCC_BADVALUE);
    memcpy(context.transferFile, name, sizeof context.transferFile);
    return TWRC_SUCCESS;
}

TW_UINT16 AskForFile(SourceContext& context, TW_SETUPFILEXFER& setup) {
    char path[MAX_PATH] = "";
    OPENFILENAMEA dialog;
    memset(&dialog, 0, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = "Image Files\0*.bmp\0All Files\0*.*\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = "Save Image File";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
    dialog.lpstrDefExt = ".bmp";
    const BOOL chosen = ShowSaveFileDialog(&dialog);
    // The user closed the dialog, and knows it: nothing more to report.
    if (!chosen) return Fail(context, TWCC_OPERATIONERROR);
    CopyTwainString(setup.FileName, sizeof setup.FileName, path, kMaxFileNameChars);
    setup.Format = TWFF_BMP;
    setup.VRefNum = 0;
    return TWRC_SUCCESS;
}

// Enabled without the user interface nobody may be there to answer a dialog:
// the name the transfer will write under is the answer.
TW_UINT16 ReportFile(const SourceContext& context, TW_SETUPFILEXFER& setup) {
    const char* name = context.transferFile[0] != '\0' ? context.transferFile : kDefaultTransferFile;
    CopyTwainString(setup.FileName, sizeof setup.FileName, name, kMaxFileNameChars);
    setup.Format = TWFF_BMP;
    setup.VRefNum = 0;
    return TWRC_SUCCESS;
}

}  // namespace

TW_UINT16 HandleSetupFileXfer(SourceContext& context, const Triplet& triplet) {
    // States 5 and 6 too: the user may name the file while the preview runs.
    if (context.state < kStateOpen || context.state > kStateXferReady) return Fail(context, TWCC_SEQERROR);
    // The dispatcher vouches for the data of the messages answered here only.
    auto* setup = static_cast<TW_SETUPFILEXFER*>(triplet.pData);
    switch (triplet.MSG) {
        case MSG_SET: return SetFile(context, *setup);
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT:
            if (context.state >= kStateEnabled && !context.userInterfaceShown) return ReportFile(context, *setup);
            return AskForFile(context, *setup);
        default: return Fail(context, TWCC_BADPROTOCOL);
    }
}
