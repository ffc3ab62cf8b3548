// twapp: a TWAIN application for the command line. It drives a data source
// through the Data Source Manager the way an image-acquiring program does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"
#include "capabilities.h"
#include "dsm_session.h"
#include "image_transfer.h"
#include "twain_names.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: twapp list\n"
    "       twapp identity [--source NAME]\n"
    "       twapp caps [--source NAME]\n"
    "       twapp acquire --out FILE [--mech native|memory|file] [--no-ui] [--source NAME] [--timeout-ms N]\n"
    "                     [--settle-ms N]\n"
    "       twapp --bench N [--source NAME]\n";

struct Options {
    std::string command;
    std::string source;
    AcquireOptions acquire;
};

int Usage(const char* problem) {
    if (problem) fprintf(stderr, "twapp: %s\n", problem);
    fputs(kUsage, stderr);
    return kExitUsage;
}

// Milliseconds, at most a day; zero only where `allowZero`.
bool ParseMilliseconds(const char* text, bool allowZero, DWORD& ms) {
    char* end = nullptr;
    const unsigned long value = strtoul(text, &end, 10);
    if (end == text || *end != '\0' || text[0] == '-' || (value == 0 && !allowZero) || value > 24ul * 3600 * 1000)
        return false;
    ms = static_cast<DWORD>(value);
    return true;
}

// Returns an empty string when the arguments are fine, otherwise the problem.
std::string ParseArguments(int argc, char** argv, Options& options) {
    if (argc < 2) return "no command";
    options.command = argv[1];
    if (options.command != "list" && options.command != "identity" && options.command != "caps" &&
        options.command != "acquire")
        return "unknown command " + options.command;
    const bool acquire = options.command == "acquire";
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--source" && hasValue && options.command != "list") {
            options.source = argv[++i];
        } else if (arg == "--out" && hasValue && acquire) {
            options.acquire.outPath = argv[++i];
        } else if (arg == "--mech" && hasValue && acquire) {
            if (!ParseMechanism(argv[++i], options.acquire.mechanism)) return "unknown transfer mechanism";
        } else if (arg == "--timeout-ms" && hasValue && acquire) {
            if (!ParseMilliseconds(argv[++i], false, options.acquire.timeoutMs)) return "bad --timeout-ms value";
        } else if (arg == "--settle-ms" && hasValue && acquire) {
            if (!ParseMilliseconds(argv[++i], true, options.acquire.settleMs)) return "bad --settle-ms value";
        } else if (arg == "--no-ui" && acquire) {
            options.acquire.showUI = false;
        } else {
            return "unexpected argument " + arg;
        }
    }
    if (acquire && options.acquire.outPath.empty()) return "acquire needs --out FILE";
    return "";
}

int Failed(const std::string& what, const std::string& reason) {
    fprintf(stderr, "twapp: %s: %s\n", what.c_str(), reason.c_str());
    return kExitFailure;
}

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
    if (sources.empty()) fprintf(stderr, "twapp: the manager lists no sources\n");
    return sources.empty() ? kExitFailure : kExitOk;
}

bool OpenNamedSource(DsmSession& session, const std::string& name) {
    TW_IDENTITY found = {};
    if (!session.FindSource(name, found)) return false;
    return session.OpenSource(found);
}

int IdentityCommand(DsmSession& session, const Options& options) {
    if (!OpenNamedSource(session, options.source)) return Failed("opening the source", session.lastError());
    PrintIdentity(session.source());
    return kExitOk;
}

int CapsCommand(DsmSession& session, const Options& options) {
    if (!OpenNamedSource(session, options.source)) return Failed("opening the source", session.lastError());
    CapabilityReply supported;
    if (!GetCapability(session, CAP_SUPPORTEDCAPS, MSG_GET, supported))
        return Failed("reading CAP_SUPPORTEDCAPS", session.lastError());
    for (const std::string& item : supported.items) {
        const TW_UINT16 cap = static_cast<TW_UINT16>(strtoul(item.c_str(), nullptr, 10));
        CapabilityReply reply;
        const bool ok = GetCapability(session, cap, MSG_GET, reply);
        printf("%-24s 0x%04X  %s\n", CapabilityName(cap).c_str(), cap,
               ok ? FormatReply(reply).c_str() : session.lastError().c_str());
    }
    return kExitOk;
}

int AcquireCommand(DsmSession& session, const Options& options) {
    if (!OpenNamedSource(session, options.source)) return Failed("opening the source", session.lastError());
    printf("source: %s / %s\n", TwainText(session.source().ProductFamily).c_str(),
           TwainText(session.source().ProductName).c_str());
    const auto note = [](const std::string& line) { printf("%s\n", line.c_str()); };
    std::string error;
    if (!Acquire(session, options.acquire, note, &error))
        return Failed(std::string("acquiring (") + MechanismName(options.acquire.mechanism) + " transfer)", error);
    printf("image written to %s\n", options.acquire.outPath.c_str());
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "--bench") == 0) return BenchMain(argc, argv);
    Options options;
    const std::string problem = ParseArguments(argc, argv, options);
    if (!problem.empty()) return Usage(problem.c_str());
    setvbuf(stdout, nullptr, _IONBF, 0);

    DsmSession session;
    std::string error;
    if (!session.Load(&error)) return Failed("loading the Data Source Manager", error);
    if (!session.OpenManager()) return Failed("opening the Data Source Manager", session.lastError());
    if (options.command == "list") return ListCommand(session);
    if (options.command == "identity") return IdentityCommand(session, options);
    if (options.command == "caps") return CapsCommand(session, options);
    return AcquireCommand(session, options);
}
