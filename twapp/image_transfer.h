// One acquisition from the application's side: negotiation, enabling, waiting
// for the source, the transfer in one of the three mechanisms, and the end.
#pragma once

#include <functional>
#include <string>

#include "dsm_session.h"

enum class TransferMechanism { Native, Memory, File };

// "native", "memory" or "file".
bool ParseMechanism(const std::string& text, TransferMechanism& mechanism);
const char* MechanismName(TransferMechanism mechanism);

struct AcquireOptions {
    // A name ending in ".png" (any case) gives PNG files, any other bitmaps
    // (twapp refuses extensions other than .png and .bmp beforehand).
    std::string outPath;
    TransferMechanism mechanism = TransferMechanism::Native;
    bool showUI = true;
    DWORD timeoutMs = 60000;
    // Message-loop time between MSG_XFERREADY and the transfer, for a source
    // that still prepares the image from its own window messages then.
    DWORD settleMs = 0;
    // Images to take, set as CAP_XFERCOUNT; -1 for as many as the source
    // gives. Other than 1, the files are numbered (NumberedImagePath).
    int count = 1;
};

// `path` with "-number" before its extension: "capture.bmp" -> "capture-2.bmp".
std::string NumberedImagePath(const std::string& path, int number);

// Progress and warnings on the way, one line each.
using NoteSink = std::function<void(const std::string&)>;

// Each step leaves its reason in `error` when it fails.
// Waits in the message loop until the source announces a transfer.
bool WaitForTransferReady(DsmSession& session, DWORD timeoutMs, std::string* error);
bool ReadImageInfo(DsmSession& session, TW_IMAGEINFO& info, std::string* error);
// The transfer triplets; each leaves the source ready for EndTransfer. A
// path ending in ".png" is written as PNG; the file transfer then has the
// source write "<path>.bmp", converts it and removes it.
bool TransferNative(DsmSession& session, const std::string& path, std::string* error);
bool TransferMemory(DsmSession& session, const TW_IMAGEINFO& info, const std::string& path, std::string* error);
bool TransferFile(DsmSession& session, const std::string& path, std::string* error);
// DAT_PENDINGXFERS / MSG_ENDXFER, and MSG_RESET when the source still has
// images pending: this tool takes one image per acquisition.
bool EndTransfer(DsmSession& session, std::string* error);

// The whole acquisition with an open source: `options.count` images into
// `options.outPath` (numbered unless the count is 1), each file named through
// `note` as it is written. The source is disabled again at the end, whatever
// happened. Without its user interface the acquisition ends when the source
// has no transfer pending; with it, the loop waits (`timeoutMs` each time)
// for the user to capture again until the count is reached. A source that
// asks to be closed ends it, as a failure only before the first image; a
// wait that runs out ends it normally only with a count of -1 after an image.
bool Acquire(DsmSession& session, const AcquireOptions& options, const NoteSink& note, std::string* error);
