/*
 * Parses command lines from a program's option table, and prints the usage, version and error text
 * that goes with it. cli_begin sets up a parser, then repeated cli_next calls each yield an
 * option's row number, an argument, the end, or a stop with the exit status left in the parser.
 * After an option, the caller reads its values with cli_long, cli_int or cli_double, which report
 * a bad value themselves through cli_refuse. cli_read_arguments wraps the loop for programs that
 * take only plain arguments.
 */
#include "cli.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_write.h"

#ifndef TOLVE_VERSION
#define TOLVE_VERSION "unknown"
#endif

const char* const cli_version = TOLVE_VERSION;

// Usage layout: options indented two spaces, their help from this column.
static constexpr int CLI_HELP_COLUMN = 24;
// Upper limit on the values one option can take; cli_next clears and fills exactly these two
// slots.
static constexpr int CLI_MAX_VALUES = 2;

static const CliOption cli_common_options[] = {
    {"--help", nullptr, "show this text and exit"},
    {"--version", nullptr, "show the version and exit"},
};

static void cli_print_option(const CliOption& option, FILE* out) {
    char left[64];
    snprintf(left, sizeof(left), "%s%s%s", option.name, option.value ? " " : "",
             option.value ? option.value : "");
    // The width counts the two-space indent: "--version" gives 11, so 13 spaces of padding follow.
    // Up to 22 fits on the line, which leaves at least two spaces before the help.
    int width = fprintf(out, "  %s", left);
    // A long name and value get their help on the next line.
    if (width >= CLI_HELP_COLUMN - 1) {
        fputc('\n', out);
        width = 0;
    }
    fprintf(out, "%*s", CLI_HELP_COLUMN - width, "");
    for (const char* line = option.help; *line != '\0';) {
        const char* end = strchr(line, '\n');
        size_t length = end ? static_cast<size_t>(end - line) : strlen(line);
        fwrite(line, 1, length, out);
        fputc('\n', out);
        if (end == nullptr) {
            break;
        }
        line = end + 1;
        fprintf(out, "%*s", CLI_HELP_COLUMN, "");
    }
}

void cli_print_usage(const CliProgram* program, FILE* out) {
    const char* form = program->synopsis;
    const char* lead = "Usage:";
    // Each line of the synopsis is one way to call the program. The body runs at least once, so an
    // empty synopsis still prints "Usage:" and the name.
    do {
        const char* end = strchr(form, '\n');
        int length = static_cast<int>(end ? end - form : strlen(form));
        fprintf(out, "%s %s%s%.*s\n", lead, program->name, length > 0 ? " " : "", length, form);
        // Six spaces, as wide as "Usage:", keep the program names aligned.
        lead = "      ";
        form = end ? end + 1 : nullptr;
    } while (form != nullptr);
    if (program->about != nullptr) {
        fprintf(out, "\n%s\n", program->about);
    }
    fputs("\nOptions:\n", out);
    for (int i = 0; i < program->optionCount; i++) {
        cli_print_option(program->options[i], out);
    }
    for (const CliOption& option : cli_common_options) {
        cli_print_option(option, out);
    }
    if (program->notes != nullptr) {
        fprintf(out, "\n%s\n", program->notes);
    }
}

void cli_print_version(const CliProgram* program, FILE* out) {
    fprintf(out, "%s (TOLVE) %s\n", program->name, cli_version);
}

// Only the pointers to the program and argv are kept, so both must outlive the parser. The index
// starts at 1 to skip the program's own name, and option -1 marks that none has been read yet.
void cli_begin(CliParser* parser, const CliProgram* program, int argc, const char* const* argv, FILE* out,
               FILE* err) {
    *parser = CliParser{};
    parser->program = program;
    parser->argc = argc;
    parser->argv = argv;
    parser->index = 1;
    parser->option = -1;
    parser->out = out;
    parser->err = err;
}

static int cli_vfail(CliParser* parser, int status, const char* format, va_list args) {
    fprintf(parser->err, "%s: ", parser->program->name);
    vfprintf(parser->err, format, args);
    fputc('\n', parser->err);
    parser->status = status;
    return status;
}

int cli_fail(CliParser* parser, int status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    cli_vfail(parser, status, format, args);
    va_end(args);
    return status;
}

int cli_usage_error(CliParser* parser, const char* format, ...) {
    va_list args;
    va_start(args, format);
    cli_vfail(parser, CLI_EXIT_USAGE, format, args);
    va_end(args);
    fputc('\n', parser->err);
    cli_print_usage(parser->program, parser->err);
    return CLI_EXIT_USAGE;
}

// The number of values comes from the placeholder shown in the help: none for null, one for "N",
// two for "X Y". A space added to that text therefore changes parsing as well as the help.
static int cli_value_count(const CliOption& option) {
    if (option.value == nullptr) {
        return 0;
    }
    int count = 1;
    for (const char* c = option.value; *c != '\0'; c++) {
        count += *c == ' ' ? 1 : 0;
    }
    return count < CLI_MAX_VALUES ? count : CLI_MAX_VALUES;
}

// The table row named by `text` up to `length` characters, or -1.
static int cli_find(const CliProgram* program, const char* text, size_t length) {
    for (int i = 0; i < program->optionCount; i++) {
        const char* name = program->options[i].name;
        // Comparing lengths first makes the match exact, so a shortened option name is not
        // accepted.
        if (strlen(name) == length && strncmp(name, text, length) == 0) {
            return i;
        }
    }
    return -1;
}

static bool cli_is(const char* text, size_t length, const char* name) {
    return strlen(name) == length && strncmp(text, name, length) == 0;
}

int cli_next(CliParser* parser) {
    // Values last only until the next call, so the caller must use or copy the pointers first.
    // They point into argv.
    parser->values[0] = parser->values[1] = nullptr;
    if (parser->index >= parser->argc) {
        return CLI_END;
    }
    const char* arg = parser->argv[parser->index++];
    // "-" alone is an argument (standard input or output, for a tool that takes it).
    if (parser->onlyArguments || arg[0] != '-' || arg[1] == '\0') {
        parser->values[0] = arg;
        return CLI_ARGUMENT;
    }
    if (strcmp(arg, "--") == 0) {
        parser->onlyArguments = true;
        // Recurses once at most, because onlyArguments now makes the next call return before it
        // reaches this test.
        return cli_next(parser);
    }
    const char* equals = strchr(arg, '=');
    size_t length = equals ? static_cast<size_t>(equals - arg) : strlen(arg);
    // Tested before the program's table, so a program cannot give these names another meaning.
    if (equals == nullptr && (cli_is(arg, length, "--help") || cli_is(arg, length, "-h"))) {
        cli_print_usage(parser->program, parser->out);
        parser->status = CLI_EXIT_OK;
        return CLI_STOP;
    }
    if (equals == nullptr && cli_is(arg, length, "--version")) {
        cli_print_version(parser->program, parser->out);
        parser->status = CLI_EXIT_OK;
        return CLI_STOP;
    }
    int found = cli_find(parser->program, arg, length);
    int count = found >= 0 ? cli_value_count(parser->program->options[found]) : 0;
    // "--switch=value" and "--two=X Y" are not ways of writing anything.
    if (found < 0 || (equals != nullptr && count != 1)) {
        cli_usage_error(parser, "unknown option \"%s\"", arg);
        return CLI_STOP;
    }
    // Remembered so that cli_refuse can name the option whose value was bad.
    parser->option = found;
    const CliOption& option = parser->program->options[found];
    if (equals != nullptr) {
        // Splitting happens at the first '=', so "--name=a=b" gives "a=b" and "--name=" gives an
        // empty string.
        parser->values[0] = equals + 1;
        return found;
    }
    // The index is already past the option. With argc 3 and a one-value option at argv[2], 3 + 1 >
    // 3 reports the missing value.
    if (parser->index + count > parser->argc) {
        cli_fail(parser, CLI_EXIT_USAGE, "%s needs %s: %s %s", option.name, count == 1 ? "a value" : "values",
                 option.name, option.value);
        return CLI_STOP;
    }
    for (int i = 0; i < count; i++) {
        // Taken as it stands even when it begins with '-', so negative numbers work as values.
        parser->values[i] = parser->argv[parser->index++];
    }
    return found;
}

// Returns false in every case so that the typed readers can report and fail in one statement.
bool cli_refuse(CliParser* parser, int which, const char* what) {
    const char* name = parser->option >= 0 ? parser->program->options[parser->option].name : "a value";
    const char* value =
        which >= 0 && which < CLI_MAX_VALUES && parser->values[which] ? parser->values[which] : "";
    cli_fail(parser, CLI_EXIT_USAGE, "%s takes %s, not \"%s\"", name, what, value);
    return false;
}

// strtol and strtod skip leading white space and take a sign; only the sign is kept.
static bool cli_number_start(const char* text) {
    return text != nullptr && text[0] != '\0' && !(text[0] == ' ' || (text[0] >= '\t' && text[0] <= '\r'));
}

bool cli_parse_long(const char* text, long low, long high, long* value) {
    if (!cli_number_start(text)) {
        return false;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number. Base 10 with the check on *end refuses "12k" and "0x10", and
    // *value is written only on success.
    errno = 0;
    long parsed = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    *value = parsed;
    return true;
}

bool cli_parse_double(const char* text, double low, double high, double* value) {
    if (!cli_number_start(text)) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    double parsed = strtod(text, &end);
    // strtod accepts "inf" and "nan". A NaN would pass both range comparisons, so isfinite has to
    // reject it.
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(parsed) || parsed < low ||
        parsed > high) {
        return false;
    }
    *value = parsed;
    return true;
}

// `which` must be 0 or 1, since it indexes the values directly before cli_refuse checks it.
bool cli_long(CliParser* parser, int which, long low, long high, long* value) {
    if (cli_parse_long(parser->values[which], low, high, value)) {
        return true;
    }
    char what[96];
    snprintf(what, sizeof(what), "a whole number from %ld to %ld", low, high);
    return cli_refuse(parser, which, what);
}

bool cli_int(CliParser* parser, int which, int low, int high, int* value) {
    long number = 0;
    if (!cli_long(parser, which, low, high, &number)) {
        return false;
    }
    *value = static_cast<int>(number);
    return true;
}

bool cli_double(CliParser* parser, int which, double low, double high, double* value) {
    if (cli_parse_double(parser->values[which], low, high, value)) {
        return true;
    }
    char what[96];
    // %g keeps six significant digits, so a bound such as 1234567 is shown rounded, as
    // 1.23457e+06, though the check uses the exact one.
    snprintf(what, sizeof(what), "a number from %g to %g", low, high);
    return cli_refuse(parser, which, what);
}

bool cli_readable(const char* path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; fstat
    // then turns away pipes, directories and devices.
    int fd = path != nullptr ? open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0) {
        return false;
    }
    struct stat st;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
}

bool cli_write_file(const char* path, const void* data, size_t size) {
    return platform_write_file(path, data, size);
}

// Returns CLI_RUN once the arguments are collected, otherwise the status to exit with. It does not
// tell an option row from an argument, so it suits programs whose own table is empty.
int cli_read_arguments(CliParser* parser, const char** args, int most, int* count) {
    *count = 0;
    for (int i = 0; i < most; i++) {
        // Cleared up front so the caller can recognise an argument that was not given by its null
        // entry.
        args[i] = nullptr;
    }
    for (int next = cli_next(parser); next != CLI_END; next = cli_next(parser)) {
        if (next == CLI_STOP)
            return parser->status;
        // Checked before storing, so args never receives more than `most` entries, and with 0 the
        // first argument is refused.
        if (*count == most)
            return cli_usage_error(parser, "unexpected argument \"%s\"", parser->values[0]);
        args[(*count)++] = parser->values[0];
    }
    return CLI_RUN;
}
