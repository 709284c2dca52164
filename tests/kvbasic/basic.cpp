/*
 * Takes BASIC source through the stages the compiler tests check: compile to a listing, assemble
 * it to an image, run that headless with a script of key events, and read back the screen dump.
 * Compile and assembly problems are recorded as non-fatal test failures, so the helpers still
 * return and the calling test goes on. The text helpers cut listings, dumps and PC-BASIC output
 * into comparable lines.
 */
#include "basic.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "kvbasic/compiler.h"
#include "listing/kvasm.h"
#include "support/files.h"

std::string listingof(const std::string& source, bool allowwarnings) {
    kvbasic::Options options;
    options.title = "test";
    kvbasic::Result r = kvbasic::compile(source, options);
    for (const kvbasic::Diagnostic& d : r.diags)
        if (!d.warning || !allowwarnings) ADD_FAILURE() << kvbasic::formatdiagnostic("test.bas", d) << "\n" << source;
    return r.listing;
}

std::vector<std::string> diagnosticsof(const std::string& source) {
    kvbasic::Options options;
    kvbasic::Result r = kvbasic::compile(source, options);
    std::vector<std::string> out;
    for (const kvbasic::Diagnostic& d : r.diags)
        out.push_back(std::to_string(d.line) + ":" + std::to_string(d.col) + ": " + (d.warning ? "warning: " : "") +
                      d.message);
    return out;
}

BasicRun runbasic(const std::string& source, const std::vector<std::string>& input, const std::string& events,
                  bool allowwarnings) {
    BasicRun run;
    std::string listing = listingof(source, allowwarnings);
    wkvimage::Image image;
    std::string err;
    if (!wkvasm::assembleimage(listing, image, err)) {
        ADD_FAILURE() << "the listing does not assemble: " << err << "\n" << listing;
        return run;
    }
    std::string dir = tempdir("kvbasic");
    std::string script;
    // An empty input line is Enter alone; "3,4" becomes "text 3,4" and then "key Enter".
    for (const std::string& line : input) script += (line.empty() ? "" : "text " + line + "\n") + "key Enter\n";
    script += events;
    run.result = runimageargs(image, {"--events", writetext(dir + "/events", script), "--dump-screen", dir + "/screen"});
    run.screen = readtext(dir + "/screen");
    return run;
}

std::string statementlines(const std::string& source) {
    std::string out;
    for (const std::string& line : linesof(listingof(source))) {
        // Statements are told by their four-space indent and labels by a closing colon; whatever
        // matches neither is dropped as header.
        if (line.rfind("    ", 0) == 0) out += line.substr(4) + "\n";
        else if (!line.empty() && line.back() == ':') out += line + "\n";
    }
    // Only an END that closes the text goes. One followed by procedure bodies stays, and so does
    // the source's own END before the closing one.
    std::size_t end = out.rfind("END\n");
    if (end != std::string::npos && end + 4 == out.size()) out.erase(end);
    return out;
}

// Each run of other characters becomes one underscore, so "A% = B% + 1" and "A% = B% - 1" both
// give A_B_1. The tag from the hash of the full source tells them apart.
std::string shortname(const char* source) {
    std::string out;
    for (const char* c = source; *c && out.size() < 40; ++c)
        if (std::isalnum(uint8_t(*c))) out += *c;
        else if (!out.empty() && out.back() != '_') out += '_';
    // Sources that differ only in their operators stay apart.
    char tag[16];
    std::snprintf(tag, sizeof tag, "_%04x", unsigned(std::hash<std::string>{}(source) & 0xFFFF));
    return out + tag;
}

std::vector<std::string> linesof(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        // Without a final line feed the rest is the last line, and pos then passes the end and
        // stops the loop.
        if (eol == std::string::npos) eol = text.size();
        lines.push_back(text.substr(pos, eol - pos));
        pos = eol + 1;
    }
    return lines;
}

std::vector<std::string> rowsof(const std::string& text) {
    std::vector<std::string> rows = linesof(text);
    for (std::string& row : rows)
        while (!row.empty() && (row.back() == ' ' || row.back() == '\r')) row.pop_back();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

bool havepcbasic() { return std::system("command -v pcbasic >/dev/null 2>&1") == 0; }

std::string pcbasic(const std::string& source, const std::vector<std::string>& input) {
    std::string dir = tempdir("pcbasic");
    writetext(dir + "/prog.bas", source);
    // PC-BASIC's filter interface takes carriage returns as the Enter key.
    std::string keys;
    for (const std::string& line : input) keys += line + "\r";
    writetext(dir + "/keys", keys);
    std::string command = "cd '" + dir + "' && HOME='" + dir +
                          "' timeout 60 pcbasic prog.bas -n -q < keys > out 2>/dev/null";
    // The exit status is ignored: after a timeout or failure the caller compares whatever reached
    // the output file.
    int status = std::system(command.c_str());
    (void)status;
    return readtext(dir + "/out");
}
