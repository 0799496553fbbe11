#pragma once

#include <fmt/core.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "input_text.h"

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

// A range of whole numbers as an option takes it: "LO-HI", or "N" for N-N.
struct Range {
  std::uint64_t low;
  std::uint64_t high;
};

// `text` as a range whose ends are whole numbers from `low` to `high` (see
// wholeNumber); nothing when it is not one. The ends are not put in order:
// see backwardsRangeRefusal.
std::optional<Range> range(std::string_view text, std::uint64_t low, std::uint64_t high);

// "--bursts must be LO-HI (or N), whole numbers from 1 to 1000000, found "x"".
std::string rangeRefusal(std::string_view option, std::string_view found, std::uint64_t low,
                         std::uint64_t high);

// "--bursts 9-2 runs backwards: LO-HI needs LO at most HI".
std::string backwardsRangeRefusal(std::string_view option, std::string_view found);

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

// What follows is the definitions. They stand in this header, not in a
// source of their own, so that the option parser's large headers are read
// once per program, by the one source that parses its options, and not a
// third time (build time only).

// Helpers of the functions below.

// Help is laid out within this many columns, a terminal's narrowest.
inline constexpr std::size_t kHelpColumns = 80;

inline constexpr char kHelpText[] = "Print this help and exit";
inline constexpr char kVersionText[] = "Print the version and exit";

inline std::string wholeNumberTail(std::string_view found, std::uint64_t low, std::uint64_t high) {
  return fmt::format("must be a whole number from {} to {}, found {}", low, high,
                     input_text::quoted(found));
}

// "sjf or srtf", "text, csv or json".
inline std::string wordList(const std::vector<std::string>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
    out += words[i];
  }
  return out;
}

inline std::string wordTail(const std::vector<std::string>& words, std::string_view found) {
  return fmt::format("must be {}, found {}", wordList(words), input_text::quoted(found));
}

// Whether `name` stands in `text` at `at` as a whole word: the parser writes
// an option's name followed by a colon, a space or nothing.
inline bool standsAt(std::string_view text, std::size_t at, std::string_view name) {
  const std::size_t end = at + name.size();
  return (at == 0 || text[at - 1] == ' ') &&
         (end == text.size() || text[end] == ':' || text[end] == ' ');
}

// The option the parser's message names first, or null. Every message of the
// parser about one option names it by its main name (--count, FILE).
inline const CLI::Option* optionNamedIn(const CLI::App& app, std::string_view what) {
  const CLI::Option* named = nullptr;
  std::size_t first = std::string_view::npos;
  for (const CLI::Option* option : app.get_options()) {
    const std::string name = option->get_name();
    for (std::size_t at = what.find(name); at != std::string_view::npos && at < first;
         at = what.find(name, at + 1)) {
      if (standsAt(what, at, name)) {
        named = option;
        first = at;
      }
    }
  }
  return named;
}

inline bool isFlag(const CLI::Option& option) { return option.get_expected_max() == 0; }

// A command as a user types it: the program's name, then the subcommand's
// ("scheduler-class set").
inline std::string commandName(const CLI::App& app) {
  const CLI::App* parent = app.get_parent();
  return parent == nullptr ? app.get_name() : commandName(*parent) + " " + app.get_name();
}

// The arguments the parser could not place, in the order given: an option it
// does not know, or an argument where none is taken.
inline std::string extrasMessage(const CLI::App& app) {
  const std::vector<std::string> extras = app.remaining();
  // After "--" everything is an argument, even what starts with a dash.
  const auto mark = std::find(extras.begin(), extras.end(), "--");
  auto first =
      std::find_if(extras.begin(), extras.end(), [](const std::string& e) { return e != "--"; });
  if (first == extras.end()) first = mark;  // "--" given twice
  const std::string& extra = *first;
  if (extra.size() > 1 && extra[0] == '-' && mark > first) {
    // A long option's value after "=" is not its name; a short option is one
    // letter, and what follows it in the same word would be its value.
    const std::string name =
        extra[1] == '-' ? extra.substr(0, extra.find('=')) : extra.substr(0, 2);
    return fmt::format("unknown option {}: {} --help lists the options", input_text::quoted(name),
                       commandName(app));
  }
  const bool takesArguments =
      !app.get_options([](const CLI::Option* option) { return option->get_positional(); }).empty();
  return takesArguments ? fmt::format("unexpected argument {}", input_text::quoted(extra))
                        : fmt::format("unexpected argument {}: {} takes options only",
                                      input_text::quoted(extra), commandName(app));
}

// A value the parser met too often or not at all.
inline std::string countMessage(const CLI::Option& option) {
  const std::string name = option.get_name();
  const std::size_t most = static_cast<std::size_t>(std::max(option.get_items_expected_max(), 1));
  if (option.count() > most) {
    const std::string times =
        option.count() == 2 ? "twice" : fmt::format("{} times", option.count());
    return most == 1 ? fmt::format("{} is given {}, but takes one value", name, times)
                     : fmt::format("{} is given {}, but takes {} values", name, times, most);
  }
  return fmt::format("{} needs a value, found none", name);
}

// A value the parser could not turn into what the option holds: for a flag,
// anything but the words of true and false.
inline std::string conversionMessage(const CLI::Option& option) {
  const std::vector<std::string>& values = option.results();
  const std::string found = values.empty() ? "" : values.back();
  return isFlag(option) ? fmt::format("{} takes no value, found {}", option.get_name(),
                                      input_text::quoted(found))
                        : fmt::format("{} cannot take the value {}", option.get_name(),
                                      input_text::quoted(found));
}

// The help's layout: within kHelpColumns, an option's value shown by its name.
class ProgramHelp : public CLI::Formatter {
 public:
  ProgramHelp() {
    label("Positionals", "Arguments");
    label("SUBCOMMAND", "COMMAND");
  }

  std::string make_option(const CLI::Option* option, bool positional) const override {
    return layOut("  " + make_option_name(option, positional) + make_option_opts(option),
                  make_option_desc(option));
  }

  // A subcommand (scheduler-class set), as an option is laid out.
  std::string make_subcommand(const CLI::App* sub) const override {
    return layOut("  " + sub->get_name(), sub->get_description());
  }

  // A positional's name is its value's; an option's value is shown by the
  // name it was given (N, FILE), or else by the option's own name in capitals,
  // never by the type the parser gives it.
  std::string make_option_opts(const CLI::Option* option) const override {
    const bool many = option->get_expected_max() >= CLI::detail::expected_max_vector_size;
    if (option->get_positional()) return many ? " ..." : "";
    if (isFlag(*option)) return "";
    return " " + valueName(*option) + (many ? " ..." : "");
  }

 private:
  static std::string valueName(const CLI::Option& option) {
    static const char* const kTypeNames[] = {"TEXT", "INT",     "UINT", "FLOAT",
                                             "ENUM", "BOOLEAN", "CHAR", "COMPLEX"};
    std::string given = option.get_type_name();
    const bool parsers =
        given.empty() || given.find_first_of(":[,") != std::string::npos ||
        std::find(std::begin(kTypeNames), std::end(kTypeNames), given) != std::end(kTypeNames);
    if (!parsers) return given;
    std::string name = option.get_name();
    name.erase(0, name.find_first_not_of('-'));
    for (char& c : name) c = c == '-' ? '_' : static_cast<char>(std::toupper(c));
    return name;
  }

  // The name in the first column, the description beside it, folded at spaces
  // within kHelpColumns; a description's own line breaks are kept.
  std::string layOut(const std::string& name, const std::string& description) const {
    const std::size_t column = get_column_width();
    const std::size_t room = kHelpColumns > column + 20 ? kHelpColumns - column : 20;
    std::string out = name;
    if (description.empty()) return out + "\n";
    if (out.size() >= column) {
      out += '\n';
      out.append(column, ' ');
    } else {
      out.append(column - out.size(), ' ');
    }
    std::istringstream lines(description);
    bool firstLine = true;
    for (std::string line; std::getline(lines, line);) {
      std::size_t used = 0;
      std::istringstream words(line);
      for (std::string word; words >> word;) {
        if (used > 0 && used + 1 + word.size() > room) {
          out += '\n';
          out.append(column, ' ');
          used = 0;
        } else if (used > 0) {
          out += ' ';
          ++used;
        } else if (!firstLine) {
          out += '\n';
          out.append(column, ' ');
        }
        out += word;
        used += word.size();
        firstLine = false;
      }
    }
    return out + "\n";
  }
};

inline std::string wholeNumberRefusal(std::string_view option, std::string_view found,
                                      std::uint64_t low, std::uint64_t high) {
  return fmt::format("{} {}", option, wholeNumberTail(found, low, high));
}

inline std::string wordRefusal(std::string_view option, const std::vector<std::string>& words,
                               std::string_view found) {
  return fmt::format("{} {}", option, wordTail(words, found));
}

inline std::optional<std::uint64_t> wholeNumber(std::string_view text, std::uint64_t low,
                                                std::uint64_t high) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const auto digit = static_cast<unsigned>(c - '0');
    if (digit > 9 || value > (high - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value < low) return std::nullopt;
  return value;
}

inline std::optional<Range> range(std::string_view text, std::uint64_t low, std::uint64_t high) {
  const std::size_t dash = text.find('-');
  const std::optional<std::uint64_t> first = wholeNumber(text.substr(0, dash), low, high);
  const std::optional<std::uint64_t> last =
      dash == std::string_view::npos ? first : wholeNumber(text.substr(dash + 1), low, high);
  if (!first || !last) return std::nullopt;
  return Range{*first, *last};
}

inline std::string rangeRefusal(std::string_view option, std::string_view found, std::uint64_t low,
                                std::uint64_t high) {
  return fmt::format("{} must be LO-HI (or N), whole numbers from {} to {}, found {}", option, low,
                     high, input_text::quoted(found));
}

inline std::string backwardsRangeRefusal(std::string_view option, std::string_view found) {
  return fmt::format("{} {} runs backwards: LO-HI needs LO at most HI", option,
                     input_text::quoted(found));
}

// The parser puts "<option>: " before what a check returns; messageOf takes
// it off again.
inline CLI::Validator wholeNumberFrom(std::uint64_t low, std::uint64_t high) {
  return CLI::Validator(
      [low, high](const std::string& text) {
        return wholeNumber(text, low, high) ? std::string() : wholeNumberTail(text, low, high);
      },
      "");
}

inline CLI::Validator oneOf(std::vector<std::string> words) {
  return CLI::Validator(
      [words = std::move(words)](const std::string& text) {
        return std::find(words.begin(), words.end(), text) != words.end() ? std::string()
                                                                          : wordTail(words, text);
      },
      "");
}

inline void setUp(CLI::App& app, const std::string& version) {
  app.formatter(std::make_shared<ProgramHelp>());
  app.set_help_flag("-h,--help", kHelpText);
  app.set_version_flag("--version", version, kVersionText);
}

inline std::string messageOf(const CLI::App& app, const CLI::ParseError& error) {
  const std::string what = error.what();
  // The command and the subcommands it was given, outermost first: a
  // subcommand's options and arguments are its own.
  std::vector<const CLI::App*> chain{&app};
  while (!chain.back()->get_subcommands().empty()) {
    chain.push_back(chain.back()->get_subcommands().front());
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (!(*it)->remaining().empty()) return extrasMessage(**it);
    }
    return extrasMessage(app);
  }
  const CLI::App* where = chain.back();
  const CLI::Option* option = nullptr;
  for (auto it = chain.rbegin(); it != chain.rend() && option == nullptr; ++it) {
    option = optionNamedIn(**it, what);
    if (option != nullptr) where = *it;
  }
  if (option != nullptr) {
    const std::string name = option->get_name();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
      return countMessage(*option);
    }
    if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
      return conversionMessage(*option);
    }
    // The checks above: what follows "<option>: " is theirs.
    const std::string prefix = name + ": ";
    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr &&
        what.compare(0, prefix.size(), prefix) == 0) {
      return name + " " + what.substr(prefix.size());
    }
    return fmt::format("{} cannot be used as given: {} --help tells how", name,
                       commandName(*where));
  }
  return fmt::format("the options cannot be used as given: {} --help tells how",
                     commandName(*where));
}

inline std::optional<int> parse(CLI::App& app, int argc, const char* const* argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {  // --help, --version
    // Written here rather than by the parser, so that a failed write (a full
    // disk) is told and fails the run.
    std::ostringstream text;
    app.exit(done, text);
    if (std::fputs(text.str().c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "%s: write error: %s\n", app.get_name().c_str(), std::strerror(errno));
      return 1;
    }
    return 0;
  } catch (const CLI::ParseError& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), messageOf(app, error).c_str());
    return 2;
  }
  return std::nullopt;
}

}  // namespace option_text
