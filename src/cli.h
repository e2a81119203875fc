// The command line every TOLVE program shares: the option table a program
// declares, the usage text printed from it, strict number parsing and the
// exit statuses. `--help`, `-h` and `--version` are understood by every
// program without a row of its own.
//
//   status 0  done (also after --help and --version, which write nothing)
//   status 1  the work failed: a file missing, unreadable or not written
//   status 2  the command line is wrong: unknown option, bad or missing value
//
// Messages are one line, "program: what went wrong"; an unknown option is
// followed by the usage, on standard error.
#pragma once

#include <cstddef>
#include <cstdio>

inline constexpr int CLI_EXIT_OK = 0;
inline constexpr int CLI_EXIT_FAILED = 1;
inline constexpr int CLI_EXIT_USAGE = 2;
// Not an exit status: what a program's parsing returns when it goes on to
// do its work (after --help it must not).
inline constexpr int CLI_RUN = -1;

// The project version (the build's one place for it).
extern const char* const cli_version;

// One option. `value` names what follows it in the usage ("N", "X Y"): one
// word per argument taken, at most two; null for a switch. `help` may run
// over several lines, separated by '\n'; they are indented to the column.
struct CliOption {
    const char* name;
    const char* value;
    const char* help;
};

struct CliProgram {
    const char* name;      // "mapview"
    const char* synopsis;  // what follows the name on the usage line; '\n' starts another form
    const char* about;     // a paragraph after the usage lines (may be null)
    const CliOption* options;
    int optionCount;
    const char* notes;  // printed after the options (may be null)
};

// What cli_next found. An option is its index in the program's table.
enum CliNext {
    CLI_END = -1,       // no more arguments
    CLI_ARGUMENT = -2,  // an argument that is not an option: values[0]
    CLI_STOP = -3,      // help or version printed, or a refusal printed: exit with `status`
};

struct CliParser {
    const CliProgram* program;
    int argc;
    const char* const* argv;
    int index;           // next argv entry to read
    int option;          // table index of the last option read (-1: none)
    bool onlyArguments;  // after "--" everything is an argument
    const char* values[2];
    int status;
    FILE* out;  // usage and version
    FILE* err;  // refusals
};

void cli_begin(CliParser* parser, const CliProgram* program, int argc, const char* const* argv,
               FILE* out = stdout, FILE* err = stderr);
// The next option (its index, with its values in `values`), an argument, the
// end, or CLI_STOP. "--name=value" is the same as "--name value".
int cli_next(CliParser* parser);

void cli_print_usage(const CliProgram* program, FILE* out);
void cli_print_version(const CliProgram* program, FILE* out);

// "program: message" on the parser's error stream; returns `status` and
// leaves it in the parser.
int cli_fail(CliParser* parser, int status, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same with the usage after it (an argument that does not belong).
int cli_usage_error(CliParser* parser, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "program: --option takes WHAT, not "VALUE"" for the last option's value
// `which`; returns false with status 2.
bool cli_refuse(CliParser* parser, int which, const char* what);

// The whole command line of a program whose arguments are all options:
// `take(parser)` reads each one (returning false once it has refused it),
// and an argument that is not an option is refused with the usage. CLI_RUN
// when the program goes on, else the exit status.
template <typename Take>
int cli_read_options(CliParser* parser, Take take) {
    for (int next = cli_next(parser); next != CLI_END; next = cli_next(parser)) {
        if (next == CLI_STOP)
            return parser->status;
        if (next == CLI_ARGUMENT)
            return cli_usage_error(parser, "unexpected argument \"%s\"", parser->values[0]);
        if (!take(parser))
            return parser->status;
    }
    return CLI_RUN;
}

// The whole command line of a program without options of its own: up to
// `most` arguments into `args` (the rest stay null), their number in
// `count`; one more is refused with the usage. CLI_RUN or the exit status.
int cli_read_arguments(CliParser* parser, const char** args, int most, int* count);

// Strict numbers: the whole text is the number (no spaces, no trailing
// characters), finite, and within [low, high].
bool cli_parse_long(const char* text, long low, long high, long* value);
bool cli_parse_double(const char* text, double low, double high, double* value);
// The same for the last option's value `which`, refusing it with a line
// naming the range when it is not such a number.
bool cli_long(CliParser* parser, int which, long low, long high, long* value);
bool cli_double(CliParser* parser, int which, double low, double high, double* value);
// cli_long for a value kept in an int.
bool cli_int(CliParser* parser, int which, int low, int high, int* value);

// True when `path` names a regular file this process can open for reading.
bool cli_readable(const char* path);
// Writes `size` bytes to `path` with platform_write_file: whole or not at
// all, the old file as it was after a failure (and no temporary behind).
// False on any failure (errno says why); the caller says so.
bool cli_write_file(const char* path, const void* data, size_t size);
