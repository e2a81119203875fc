// The shared command line: how arguments are split into options, values
// and plain arguments, the strict numbers, and the safe file write.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cli.h"
#include "test_support.h"

namespace {

// Feeds made-up command lines to the cli parser and compares what comes back, as text, with tables
// of expected results. PROGRAM and OPTIONS describe a small pretend tool, and run() steps cli_next
// over one command line while two temporary streams catch what would go to the screen. The later
// tests put the whole-line readers, the number parsers and the file writer through their accepted
// and refused cases. The rows of OPTIONS are found by index, so their order matters: row 0 must
// stay the one that takes a number.
const CliOption OPTIONS[] = {
    {"--count", "N", "a number"},
    {"--at", "X Y", "two values"},
    {"--quiet", nullptr, "a switch"},
};
// The 3 is the number of rows in OPTIONS and has to follow when a row is added.
const CliProgram PROGRAM = {"probe", "[options] FILE", nullptr, OPTIONS, 3, nullptr};

// What cli_next returned for each step, as text: "count=5", "at=1,2",
// "quiet", "arg:x", or "stop:STATUS"; with the two streams.
struct Outcome {
    std::string steps, out, err;
};

// The list is taken by value because the program name is put in front of it, as a real argv has
// it; the parser's own arguments start after that.
Outcome run(std::vector<const char*> args) {
    args.insert(args.begin(), "probe");
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    CliParser parser;
    cli_begin(&parser, &PROGRAM, static_cast<int>(args.size()), args.data(), out, err);
    Outcome r;
    // Two results end the walk: CLI_END when the arguments run out, and CLI_STOP, which must also
    // break. That is why "--quiet --help --bogus" gives "quiet stop:0" and never complains about
    // --bogus.
    for (int next = cli_next(&parser); next != CLI_END; next = cli_next(&parser)) {
        if (!r.steps.empty())
            r.steps += " ";
        if (next == CLI_STOP) {
            r.steps += "stop:" + std::to_string(parser.status);
            break;
        }
        if (next == CLI_ARGUMENT) {
            r.steps += std::string("arg:") + parser.values[0];
            continue;
        }
        // Any other result is the index of the option in OPTIONS, and the + 2 skips its two
        // dashes, so "--count" is noted as "count".
        r.steps += OPTIONS[next].name + 2;
        // Unused values must read as null on every step. In "--count 5 file --quiet" a value left
        // over from "file" would turn the last step into "quiet=file".
        if (parser.values[0] != nullptr)
            r.steps += std::string("=") + parser.values[0];
        if (parser.values[1] != nullptr)
            r.steps += std::string(",") + parser.values[1];
    }
    r.out = test_read_stream(out);
    r.err = test_read_stream(err);
    return r;
}

TEST(Cli, SplitsOptionsValuesAndArguments) {
    // The rows pin the less obvious rules: the "=" form works only for an option with exactly one
    // value, a lone "-" is a plain argument, everything after "--" is one too, and a shortened
    // name such as "--cou" is not completed.
    struct Case {
        std::vector<const char*> args;
        const char* steps;
        const char* says;  // on the error stream (null: nothing)
    } cases[] = {
        {{}, "", nullptr},
        {{"--count", "5", "file", "--quiet"}, "count=5 arg:file quiet", nullptr},
        {{"--count=-3"}, "count=-3", nullptr},
        {{"--count", "--quiet"}, "count=--quiet", nullptr},  // a value is taken as it stands
        {{"--at", "1", "2", "x"}, "at=1,2 arg:x", nullptr},
        {{"-", "--", "--quiet", "-h"}, "arg:- arg:--quiet arg:-h", nullptr},
        {{"--count"}, "stop:2", "probe: --count needs a value: --count N\n"},
        {{"--at", "1"}, "stop:2", "probe: --at needs values: --at X Y\n"},
        {{"--at=1"}, "stop:2", "probe: unknown option \"--at=1\"\n"},
        {{"--quiet=yes"}, "stop:2", "probe: unknown option \"--quiet=yes\"\n"},
        {{"--help=1"}, "stop:2", "probe: unknown option \"--help=1\"\n"},
        {{"--cou"}, "stop:2", "probe: unknown option \"--cou\"\n"},
        {{"--quiet", "--help", "--bogus"}, "quiet stop:0", nullptr},
        {{"-h"}, "stop:0", nullptr},
        {{"--version"}, "stop:0", nullptr},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.steps, c.steps) << label;
        if (c.says == nullptr) {
            EXPECT_EQ(r.err, "") << label;
        } else {
            // One line, then the usage for an option that does not exist.
            EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.says) << label;
            bool unknown = r.err.find("unknown option") != std::string::npos;
            // Comparing two truths checks both directions: an unknown option must bring the usage
            // text, and a missing value must not.
            EXPECT_EQ(r.err.find("Usage: probe [options] FILE\n") != std::string::npos, unknown) << label;
        }
    }
    Outcome help = run({"--help"});
    // rfind with position 0 can match only at the very start, so the usage line has to come first.
    EXPECT_EQ(help.out.rfind("Usage: probe [options] FILE\n", 0), 0u) << help.out;
    // The last two names are not in OPTIONS; the help has to list them by itself.
    for (const char* name : {"--count N", "--at X Y", "--quiet", "--help", "--version"})
        EXPECT_NE(help.out.find(name), std::string::npos) << name;
    EXPECT_EQ(run({"--version"}).out, std::string("probe (TOLVE) ") + cli_version + "\n");
}

// The two whole-line readers the tools use: options only (each one handed
// to the program, a plain argument refused), or plain arguments only (up to
// a limit). Status and first error line for each.
TEST(Cli, ReadsAWholeCommandLineOfOptionsOrOfArguments) {
    // Its name differs from the "probe" in argv[0], so the expected "bare: unexpected argument"
    // shows that messages take the name from the CliProgram.
    const CliProgram bare = {"bare", "A [B]", nullptr, nullptr, 0, nullptr};
    struct Case {
        bool options;  // cli_read_options, else cli_read_arguments (at most 2)
        std::vector<const char*> args;
        int status;
        const char* taken;  // the options handed over, or the arguments kept
        const char* says;   // first line on the error stream
    } cases[] = {
        {true, {"--count", "5", "--quiet"}, CLI_RUN, "count=5 quiet", ""},
        {true, {"--quiet", "file"}, CLI_EXIT_USAGE, "quiet", "probe: unexpected argument \"file\"\n"},
        {true,
         {"--count", "x", "--quiet"},
         CLI_EXIT_USAGE,
         "count",
         "probe: --count takes a whole number from 0 to 9, not \"x\"\n"},
        {true, {"--help", "--count", "5"}, CLI_EXIT_OK, "", ""},
        {false, {}, CLI_RUN, "", ""},
        {false, {"a", "b"}, CLI_RUN, "a b", ""},
        {false, {"a", "b", "c"}, CLI_EXIT_USAGE, "a b", "bare: unexpected argument \"c\"\n"},
        {false, {"--version", "a"}, CLI_EXIT_OK, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = c.args;
        argv.insert(argv.begin(), "probe");
        FILE* out = tmpfile();
        FILE* err = tmpfile();
        CliParser parser;
        cli_begin(&parser, c.options ? &PROGRAM : &bare, static_cast<int>(argv.size()), argv.data(), out,
                  err);
        std::string taken;
        int status = 0;
        if (c.options) {
            // The callback returns true to go on to the next option and false to give up, which
            // must come back as CLI_EXIT_USAGE.
            status = cli_read_options(&parser, [&](CliParser* p) {
                // The name is noted before the value is read, so "--count x" leaves "count"
                // without a number.
                taken += std::string(taken.empty() ? "" : " ") + (OPTIONS[p->option].name + 2);
                int n = -1;
                // Index 0 is --count, the one option here whose value is read; the others are done
                // once noted.
                if (p->option != 0)
                    return true;
                if (!cli_int(p, 0, 0, 9, &n))
                    return false;
                taken += "=" + std::to_string(n);
                return true;
            });
        } else {
            // Both slots start with text that is not null, so a slot the reader fails to clear
            // shows up below.
            const char* args[2] = {"stale", "stale"};
            int count = -1;
            status = cli_read_arguments(&parser, args, 2, &count);
            // The count is used even after a refusal: for "a b c" it must be 2, with "a" and "b"
            // kept.
            for (int i = 0; i < count; i++)
                taken += std::string(i ? " " : "") + args[i];
            if (status == CLI_RUN) {
                EXPECT_EQ(count, static_cast<int>(c.args.size()));
                // Testing count == 2 first keeps args[count] inside the array, since args[2] does
                // not exist.
                EXPECT_TRUE(count == 2 || args[count] == nullptr) << "an argument not given reads as null";
            }
        }
        std::string label = c.args.empty() ? "(none)" : c.args.back();
        std::string errors = test_read_stream(err);
        // Only the error stream is compared in this test, so the other is closed unread.
        fclose(out);
        EXPECT_EQ(status, c.status) << label;
        EXPECT_EQ(taken, c.taken) << label;
        // On an empty stream find gives npos, and npos + 1 wraps to 0, so the compared prefix is
        // the empty text that the rows without an error expect.
        EXPECT_EQ(errors.substr(0, errors.find('\n') + 1), c.says) << label;
    }
}

TEST(Cli, NumbersAreWholeAndInRange) {
    // The two readers part on "2.5", "1e0" and "0x3", which only the double reader takes. Both
    // refuse blanks on either side, trailing letters and values outside the range, even one too
    // long for a long.
    struct Case {
        const char* text;
        bool whole;   // read by cli_parse_long in [-5, 5]
        bool number;  // read by cli_parse_double in [-5, 5]
    } cases[] = {
        {"3", true, true},     {"-5", true, true},     {"+2", true, true},
        {"6", false, false},   {"2.5", false, true},   {"1e0", false, true},
        {"", false, false},    {" 1", false, false},   {"1 ", false, false},
        {"1x", false, false},  {"0x3", false, true},   {"nan", false, false},
        {"inf", false, false}, {"-inf", false, false}, {"99999999999999999999", false, false},
    };
    for (const Case& c : cases) {
        // 77 lies outside [-5, 5], so no accepted number could be mistaken for an untouched one.
        long whole = 77;
        double number = 77.0;
        EXPECT_EQ(cli_parse_long(c.text, -5, 5, &whole), c.whole) << '"' << c.text << '"';
        EXPECT_EQ(cli_parse_double(c.text, -5.0, 5.0, &number), c.number) << '"' << c.text << '"';
        if (!c.whole)
            EXPECT_EQ(whole, 77) << "a refused number leaves the value alone";
    }
    EXPECT_FALSE(cli_parse_long(nullptr, 0, 1, nullptr));
}

// The tools' writer is the platform's careful one (test_file_write.cpp);
// here only that it is the one used.
TEST(Cli, AFileIsWrittenWholeOrNotAtAll) {
    std::string room = test_scratch_path("cli-write");
    // The folder has to be new, since the count of entries below would include anything already in
    // it.
    ASSERT_EQ(mkdir(room.c_str(), 0700), 0);
    std::string path = room + "/file.txt";
    ASSERT_TRUE(cli_write_file(path.c_str(), "old", 3));
    ASSERT_TRUE(cli_write_file(path.c_str(), "new text", 8));
    EXPECT_EQ(test_read_file(path), "new text");
    // A folder where the file should go cannot be renamed over.
    std::string folder = room + "/folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // Cleared first, so that the EISDIR checked below can only come from this write.
    errno = 0;
    EXPECT_FALSE(cli_write_file(folder.c_str(), "x", 1));
    EXPECT_EQ(errno, EISDIR);
    // readdir also returns "." and "..", so the file and the folder make 2 + 2 = 4; a leftover
    // temporary would make it 5.
    int entries = 0;
    DIR* dir = opendir(room.c_str());
    ASSERT_NE(dir, nullptr);
    while (readdir(dir) != nullptr)
        entries++;
    closedir(dir);
    EXPECT_EQ(entries, 4) << ". and .., the file and the folder: no temporary left behind";
    rmdir(folder.c_str());
    EXPECT_FALSE(cli_write_file("/nonexistent-folder/x", "x", 1));
    EXPECT_TRUE(cli_readable(path.c_str()));
    EXPECT_FALSE(cli_readable((path + ".missing").c_str()));
    // A folder does not count as readable, though it exists.
    EXPECT_FALSE(cli_readable("/"));
}

}  // namespace
