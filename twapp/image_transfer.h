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
    std::string outPath;
    TransferMechanism mechanism = TransferMechanism::Native;
    bool showUI = true;
    DWORD timeoutMs = 60000;
    // Message-loop time between MSG_XFERREADY and the transfer, for a source
    // that still prepares the image from its own window messages then.
    DWORD settleMs = 0;
};

// Progress and warnings on the way, one line each.
using NoteSink = std::function<void(const std::string&)>;

// Each step leaves its reason in `error` when it fails.
// Waits in the message loop until the source announces a transfer.
bool WaitForTransferReady(DsmSession& session, DWORD timeoutMs, std::string* error);
bool ReadImageInfo(DsmSession& session, TW_IMAGEINFO& info, std::string* error);
// The transfer triplets; each leaves the source ready for EndTransfer.
bool TransferNative(DsmSession& session, const std::string& path, std::string* error);
bool TransferMemory(DsmSession& session, const TW_IMAGEINFO& info, const std::string& path, std::string* error);
bool TransferFile(DsmSession& session, const std::string& path, std::string* error);
// DAT_PENDINGXFERS / MSG_ENDXFER, and MSG_RESET when the source still has
// images pending: this tool takes one image per acquisition.
bool EndTransfer(DsmSession& session, std::string* error);

// The whole acquisition into `options.outPath` with an open source; the
// source is disabled again at the end, whatever happened.
bool Acquire(DsmSession& session, const AcquireOptions& options, const NoteSink& note, std::string* error);
