// The texts the source shows, in the interface language chosen at start.
#pragma once

// 0 English, 1 Simplified Chinese, 2 Traditional Chinese; set once at start.
extern int LanguageIndex;

struct MessageEntry {
    const char* english;
    const char* simplified;   // GBK (code page 936)
    const char* traditional;  // Big5 (code page 950)
};

// Entries 0 to 91; the numbers are fixed.
constexpr int kMessageEntryCount = 92;
extern const MessageEntry MessageTable[kMessageEntryCount];

// Entries the source shows.
constexpr int kMsgStatusLine = 1;
constexpr int kMsgAlreadyOpened = 2;
constexpr int kMsgInitFailed = 3;
constexpr int kMsgInitializing = 37;
constexpr int kMsgNoDevice = 38;
constexpr int kMsgCameraSettings = 62;
constexpr int kMsgIdle = 74;
constexpr int kMsgOpened = 75;

// The entry's text for LanguageIndex (an empty text for an unknown entry).
const char* MessageText(int entry);

// Dialog templates for LanguageIndex.
int PreviewTemplateId();
int CameraSelTemplateId();
