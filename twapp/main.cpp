// twapp: a TWAIN application for the command line. It drives a data source
// through the Data Source Manager the way an image-acquiring program does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capabilities.h"
#include "dsm_session.h"
#include "image_transfer.h"
#include "library_check.h"
#include "output_file.h"
#include "result_box.h"
#include "twain_names.h"

namespace {

// The statuses of the commands that use a source; check-library returns its own set from
// CheckLibraryMain.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: twapp list [--manager M]\n"
    "       twapp identity [--source NAME] [--caps] [--manager M]\n"
    "       twapp caps [--source NAME] [--manager M]\n"
    "       twapp acquire --out FILE [--mech native|memory|file] [--no-ui] [--count N] [--caps]\n"
    "                     [--source NAME] [--timeout-ms N] [--settle-ms N] [--manager M] [--callback]\n"
    "       twapp check-library PATH\n"
    "       twapp --help\n";

const char kOptions[] =
    "\n"
    "Drives a TWAIN data source through a Data Source Manager.\n"
    "\n"
    "  list             the sources the manager lists, one tab-separated line each\n"
    "  identity         opens the source and prints its identity\n"
    "  caps             opens the source and prints every capability it supports\n"
    "  acquire          takes images from the source into files\n"
    "  check-library    loads the camera library PATH as the source does and checks it\n"
    "                   (exit status 0 usable for every transfer, 1 not, 2 not loaded)\n"
    "  --source NAME    the source whose ProductName, or else ProductFamily, is NAME\n"
    "                   (default: the manager's default source)\n"
    "  --caps           prints the capabilities as caps does, after opening the source\n"
    "  --out FILE       the image file: PNG when FILE ends in .png, a bitmap when it\n"
    "                   ends in .bmp or has no extension; its folder must exist;\n"
    "                   with a count other than 1, FILE-1.ext, FILE-2.ext, ...\n"
    "  --mech M         transfer mechanism: native (default), memory or file\n"
    "  --no-ui          enables the source without its user interface\n"
    "  --count N        images to take, set as CAP_XFERCOUNT; -1 for as many as the\n"
    "                   source gives (default 1)\n"
    "  --timeout-ms N   how long to wait for each MSG_XFERREADY (default 60000)\n"
    "  --settle-ms N    message-loop time between announcement and transfer (default 0)\n"
    "  --manager M      twain_32 (default: wine's twain_32.dll), twaindsm (TWAINDSM.dll)\n"
    "                   or twaindsm:PATH (that TWAINDSM.dll)\n"
    "  --result-box     with any command: at the end, the outcome in a message box\n"
    "                   (the files written, or why it failed)\n"
    "  --callback       receives the source's announcements through a callback\n"
    "                   registered with DAT_CALLBACK, and forwards no events to it\n"

    "  --help, -h       this text\n"
    "\n"
    "Exit status: 0 success, 1 a step failed, 2 usage error.\n";

// The defaults hold for whatever the command line leaves out. ParseArguments may return early with
// only part of this filled in, so the rest is meaningful only when it reports no problem and
// `help` is false.
struct Options {
    bool help = false;
    std::string command;
    std::string source;
    bool printCaps = false;
    ManagerChoice manager;
    Delivery delivery = Delivery::MessageLoop;
    AcquireOptions acquire;
};

// Returns the exit status so that main can end with it directly. The text goes to standard error
// here, while --help prints it to standard output.
int Usage(const char* problem) {
    if (problem) fprintf(stderr, "twapp: %s\n", problem);
    fputs(kUsage, stderr);
    return kExitUsage;
}

// Milliseconds, at most a day; zero only where `allowZero`.
bool ParseMilliseconds(const char* text, bool allowZero, DWORD& ms) {
    char* end = nullptr;
    const unsigned long value = strtoul(text, &end, 10);
    // `end == text` catches text without digits and `*end` catches a tail, as in "500ms". The
    // minus sign needs its own test because strtoul accepts it and wraps the value round. A number
    // too large for the type comes back as the maximum and fails the limit of 86,400,000.
    if (end == text || *end != '\0' || text[0] == '-' || (value == 0 && !allowZero) || value > 24ul * 3600 * 1000)
        return false;
    ms = static_cast<DWORD>(value);
    return true;
}

// -1, or 1 to the largest count a TW_INT16 holds.
bool ParseCount(const char* text, int& count) {
    char* end = nullptr;
    const long value = strtol(text, &end, 10);
    // Zero is refused along with everything below -1. Input too large for a long comes back as the
    // type's limit and falls outside the range as well.
    if (end == text || *end != '\0' || (value != -1 && (value < 1 || value > 32767))) return false;
    count = static_cast<int>(value);
    return true;
}

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// Returns an empty string when the arguments are fine, otherwise the problem.
std::string ParseArguments(int argc, char** argv, Options& options) {
    // Arguments are handled strictly from left to right and the first problem ends the parsing.
    // The checks on the output file wait until the loop is done, so options may come in any order.
    if (argc < 2) return "no command";
    if (IsHelp(argv[1])) {
        options.help = true;
        return "";
    }
    options.command = argv[1];
    // check-library is not in this list because main handles it before parsing.
    if (options.command != "list" && options.command != "identity" && options.command != "caps" &&
        options.command != "acquire")
        return "unknown command " + options.command;
    const bool acquire = options.command == "acquire";
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option that takes a value tests this before it advances `i`, so argv is not read
        // past its end.
        const bool hasValue = i + 1 < argc;
        if (IsHelp(arg)) {
            // Returns at once, so "acquire --help" works without --out. Problems in earlier
            // arguments have been reported by then, and later arguments are not looked at.
            options.help = true;
            return "";
        } else if (arg == "--source" && hasValue && options.command != "list") {
            // The next argument is taken as it is, even if it looks like an option: "--source
            // --caps" asks for a source named "--caps".
            options.source = argv[++i];
        } else if (arg == "--out" && hasValue && acquire) {
            options.acquire.outPath = argv[++i];
        } else if (arg == "--mech" && hasValue && acquire) {
            if (!ParseMechanism(argv[++i], options.acquire.mechanism)) return "unknown transfer mechanism";
        } else if (arg == "--timeout-ms" && hasValue && acquire) {
            if (!ParseMilliseconds(argv[++i], false, options.acquire.timeoutMs)) return "bad --timeout-ms value";
        } else if (arg == "--settle-ms" && hasValue && acquire) {
            if (!ParseMilliseconds(argv[++i], true, options.acquire.settleMs)) return "bad --settle-ms value";
        } else if (arg == "--count" && hasValue && acquire) {
            if (!ParseCount(argv[++i], options.acquire.count)) return "bad --count value (-1 or 1 to 32767)";
        } else if (arg == "--caps" && (acquire || options.command == "identity")) {
            options.printCaps = true;
        } else if (arg == "--no-ui" && acquire) {
            options.acquire.showUI = false;
        } else if (arg == "--manager" && hasValue) {
            if (!ParseManagerChoice(argv[++i], options.manager))
                return "unknown manager (twain_32, twaindsm or twaindsm:PATH)";
        } else if (arg == "--callback" && acquire) {
            options.delivery = Delivery::Callback;
        } else if (!hasValue && (arg == "--source" || arg == "--out" || arg == "--mech" || arg == "--count" ||
                                 arg == "--timeout-ms" || arg == "--settle-ms" || arg == "--manager")) {
            // Reached when a known option is the last argument. This branch does not look at the
            // command, so "list --out" gets this answer too.
            return arg + " needs a value";
        } else {
            // Also the answer for an option that exists but does not belong to the command, such
            // as "list --out a.bmp".
            return "unexpected argument " + arg;
        }
    }
    if (acquire && options.acquire.outPath.empty()) return "acquire needs --out FILE";
    // Refused here, before a source is opened, so that an unsuitable extension does not cost the
    // user a capture.
    if (acquire && ImageFormatOf(options.acquire.outPath) == ImageFormat::Unsupported)
        return "--out " + options.acquire.outPath + ": twapp writes .bmp and .png files only";
    return "";
}

// Returns the failure status so that a command can report and end in a single return statement.
int Failed(const std::string& what, const std::string& reason) {
    fprintf(stderr, "twapp: %s: %s\n", what.c_str(), reason.c_str());
    return kExitFailure;
}

// The columns have to stay in the order of the heading that ListCommand prints. The protocol and
// version fields carry a word in front of their numbers.
void PrintSourceLine(const TW_IDENTITY& source) {
    printf("%lu\t%s\t%s\t%s\tprotocol %u.%u\tversion %u.%u \"%s\"\n", static_cast<unsigned long>(source.Id),
           TwainText(source.Manufacturer).c_str(), TwainText(source.ProductFamily).c_str(),
           TwainText(source.ProductName).c_str(), source.ProtocolMajor, source.ProtocolMinor,
           source.Version.MajorNum, source.Version.MinorNum, TwainText(source.Version.Info).c_str());
}

void PrintIdentity(const TW_IDENTITY& source) {
    printf("Id:              %lu\n", static_cast<unsigned long>(source.Id));
    printf("Manufacturer:    %s\n", TwainText(source.Manufacturer).c_str());
    printf("ProductFamily:   %s\n", TwainText(source.ProductFamily).c_str());
    printf("ProductName:     %s\n", TwainText(source.ProductName).c_str());
    printf("Version:         %u.%u \"%s\" (language %u, country %u)\n", source.Version.MajorNum,
           source.Version.MinorNum, TwainText(source.Version.Info).c_str(), source.Version.Language,
           source.Version.Country);
    printf("Protocol:        %u.%u\n", source.ProtocolMajor, source.ProtocolMinor);
    printf("SupportedGroups: 0x%08lX\n", static_cast<unsigned long>(source.SupportedGroups));
}

int ListCommand(DsmSession& session) {
    std::vector<TW_IDENTITY> sources;
    if (!session.ListSources(sources)) return Failed("listing the sources", session.lastError());
    printf("Id\tManufacturer\tProductFamily\tProductName\tProtocol\tVersion\n");
    for (const TW_IDENTITY& source : sources) PrintSourceLine(source);
    // An empty list counts as a failure for the exit status. The remark goes to standard error, so
    // standard output holds just the heading.
    if (sources.empty()) fprintf(stderr, "twapp: the manager lists no sources\n");
    return sources.empty() ? kExitFailure : kExitOk;
}

// `name` is empty when --source was not given and is passed on unchanged. On failure the reason is
// left in the session, where the callers fetch it with lastError.
bool OpenNamedSource(DsmSession& session, const std::string& name) {
    TW_IDENTITY found = {};
    if (!session.FindSource(name, found)) return false;
    return session.OpenSource(found);
}

// Every capability CAP_SUPPORTEDCAPS lists, with the source's MSG_GET reply or its refusal.
bool PrintCapabilities(DsmSession& session) {
    CapabilityReply supported;
    // The only failure that makes the function return false. A capability the source refuses later
    // gets the reason on its own line, and the loop goes on.
    if (!GetCapability(session, CAP_SUPPORTEDCAPS, MSG_GET, supported)) return false;
    for (const std::string& item : supported.items) {
        // The items are decimal text: "4096" becomes 0x1000 and is printed in that form.
        const TW_UINT16 cap = static_cast<TW_UINT16>(strtoul(item.c_str(), nullptr, 10));
        CapabilityReply reply;
        const bool ok = GetCapability(session, cap, MSG_GET, reply);
        // The strings behind these c_str() calls are temporaries that live until the printf is
        // done. The session's error is read here, before the next request can replace it.
        printf("%-24s 0x%04X  %s\n", CapabilityName(cap).c_str(), cap,
               ok ? FormatReply(reply).c_str() : session.lastError().c_str());
    }
    return true;
}

int IdentityCommand(DsmSession& session, const Options& options) {
    if (!OpenNamedSource(session, options.source)) return Failed("opening the source", session.lastError());
    PrintIdentity(session.source());
    // The identity is already printed by now, so it stays visible even when the capabilities
    // cannot be read and the command fails.
    if (options.printCaps && !PrintCapabilities(session))
        return Failed("reading CAP_SUPPORTEDCAPS", session.lastError());
    return kExitOk;
}

int CapsCommand(DsmSession& session, const Options& options) {
    if (!OpenNamedSource(session, options.source)) return Failed("opening the source", session.lastError());
    if (!PrintCapabilities(session)) return Failed("reading CAP_SUPPORTEDCAPS", session.lastError());
    return kExitOk;
}

// Opens the source, names it, prints the capabilities if asked, and leaves the rest to Acquire.
// Failing to read the capabilities ends the command before any image is taken.
int AcquireCommand(DsmSession& session, const Options& options) {
    if (!OpenNamedSource(session, options.source)) return Failed("opening the source", session.lastError());
    printf("source: %s / %s\n", TwainText(session.source().ProductFamily).c_str(),
           TwainText(session.source().ProductName).c_str());
    if (options.printCaps && !PrintCapabilities(session))
        return Failed("reading CAP_SUPPORTEDCAPS", session.lastError());
    // Acquire calls this as it goes along, so each file is named when it is written, not at the
    // end.
    const auto note = [](const std::string& line) { printf("%s\n", line.c_str()); };
    std::string error;
    // Acquire reports through `error`, unlike the steps above, which leave their reason in the
    // session.
    if (!Acquire(session, options.acquire, note, &error))
        return Failed(std::string("acquiring (") + MechanismName(options.acquire.mechanism) + " transfer)", error);
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    // Declared first, so it is destroyed last, after the session and on each return path,
    // including the one for check-library.
    const ResultBox resultBox(argc, argv);
    // Branches off before ParseArguments, which would call the command unknown, and before any
    // Data Source Manager is loaded, since the check does not need one.
    if (argc >= 2 && strcmp(argv[1], "check-library") == 0) return CheckLibraryMain(argc, argv);
    Options options;
    const std::string problem = ParseArguments(argc, argv, options);
    // A problem takes precedence over help: an unknown option ahead of --help still ends with
    // status 2.
    if (!problem.empty()) return Usage(problem.c_str());
    if (options.help) {
        fputs(kUsage, stdout);
        fputs(kOptions, stdout);
        return kExitOk;
    }
    // Unbuffered, so progress shows up as it happens, in order with the messages on standard
    // error, and is not lost if a source brings the process down.
    setvbuf(stdout, nullptr, _IONBF, 0);

    std::string error;
    // Before the manager and the source: a folder that cannot take the file
    // would otherwise fail only after the capture.
    if (options.command == "acquire" && !CheckOutputFolder(options.acquire.outPath, &error))
        return Failed("--out " + options.acquire.outPath, error);
    DsmSession session;
    session.SetDelivery(options.delivery);
    // Load comes first, then OpenManager, then the command, and each failure ends the program.
    // Load gives its reason in `error`, the later steps through lastError.
    if (!session.Load(&error, options.manager)) return Failed("loading the Data Source Manager", error);
    if (!session.OpenManager()) return Failed("opening the Data Source Manager", session.lastError());
    // The one command that works with the manager alone; the others open a source first.
    if (options.command == "list") return ListCommand(session);
    if (options.command == "identity") return IdentityCommand(session, options);
    if (options.command == "caps") return CapsCommand(session, options);
    // ParseArguments lets only four commands through, so what remains here is acquire.
    return AcquireCommand(session, options);
}
