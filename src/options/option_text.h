#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What both programs' options say, in their own words: the messages for a
// command line that cannot be used, the checks of an option's value, and the
// help. The option parser's own wording never reaches a user.
namespace option_text {

// "--count must be a whole number from 1 to 100000, found "0"": the value
// typed is shown through input_text::quoted.
std::string wholeNumberRefusal(std::string_view option, std::string_view found, std::uint64_t low,
                               std::uint64_t high);

// "--policy must be sjf or srtf, found "FIFO"".
std::string wordRefusal(std::string_view option, const std::vector<std::string>& words,
                        std::string_view found);

// `text` as a whole number from `low` to `high`: decimal digits only, no sign
// or space. Nothing when it is not one.
std::optional<std::uint64_t> wholeNumber(std::string_view text, std::uint64_t low,
                                         std::uint64_t high);

// Checks of an option's value, refusing with the messages above. Every check
// of the programs' options is one of these, so that the parser's wording never
// reaches a user.
CLI::Validator wholeNumberFrom(std::uint64_t low, std::uint64_t high);
CLI::Validator oneOf(std::vector<std::string> words);

// Gives `app` the programs' own help: -h,--help and --version (writing
// `version`) described alike in both, and every line within 80 columns, an
// option's value shown by its name (N, FILE) and never by its type. Call it
// before adding the options, so that help and version come first.
void setUp(CLI::App& app, const std::string& version);

// The message for `error`, met while `app` parsed, without the program's name:
// "unknown option "--foo": scheduler --help lists the options",
// "--count is given twice, but takes one value", "--count needs a value,
// found none". Anything the user typed is shown through input_text::quoted.
std::string messageOf(const CLI::App& app, const CLI::ParseError& error);

// Parses the command line with `app`. Returns nothing when the program should
// go on; otherwise the status to exit with: 0 once the help or the version is
// written on standard output (1, with a message, when it cannot be), 2 once
// the message for a command line that cannot be used is written on standard
// error as one line, "<program>: <message>".
std::optional<int> parse(CLI::App& app, int argc, const char* const* argv);

}  // namespace option_text
