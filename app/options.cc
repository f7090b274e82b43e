/*
 * Turns the arguments after the program name into an Options, and supplies the help text.
 * ParseOptions walks the arguments with one index, which it lends to the Take helpers; a helper
 * that finds its value in the next argument moves the index onto it, so the loop goes on after the
 * value. The helpers build on each other, from raw text to non-empty text to counts to the bounded
 * timeout, and report failure by returning false with error set. The first failure ends the parse,
 * but fields already written stay written.
 */
#include "app/options.h"

#include <glib.h>

#include <string_view>

#include "engine/script_variables.h"
#include "tasks/queue_runner.h"

namespace {

// Takes the value of an option given as "--name VALUE" or "--name=VALUE".
bool TakeValue(const std::vector<std::string>& args, size_t* i, const std::string& name,
               std::string* value, std::string* error) {
  const std::string& arg = args[*i];
  // The text after the first '=' is the value, further '=' included: "--var=password=a=b" gives
  // "password=a=b". "--record=" gives an empty value and still succeeds here; refusing it is left
  // to the caller.
  if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
    *value = arg.substr(name.size() + 1);
    return true;
  }
  // The next argument is taken whatever it looks like, so "--script --headless" names a script
  // file "--headless".
  if (*i + 1 >= args.size()) {
    *error = "velmora: option " + name + " needs a value";
    return false;
  }
  *value = args[++*i];
  return true;
}

// Takes a value as TakeValue does; an empty value is refused like a missing one.
bool TakeNonEmptyValue(const std::vector<std::string>& args, size_t* i, const std::string& name,
                       std::string* value, std::string* error) {
  if (!TakeValue(args, i, name, value, error)) return false;
  if (!value->empty()) return true;
  *error = "velmora: option " + name + " needs a value";
  return false;
}

// Requiring the '=' right after the name keeps longer names apart: "--start-urlx=1" is not taken
// for "--start-url".
bool Named(const std::string& arg, const std::string& name) {
  return arg == name || arg.compare(0, name.size() + 1, name + "=") == 0;
}

// A whole number of at least 0 in decimal digits, not above 1,000,000.
std::optional<int> CountOf(const std::string& text) {
  // Seven digits make at most 9,999,999, so std::stoi below can neither throw nor overflow an int.
  // A sign, a blank or a point is refused as a non-digit. Leading zeros count towards the length:
  // "0000005" reads as 5, "00000005" is refused.
  if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int count = std::stoi(text);
  if (count > 1000000) return std::nullopt;
  return count;
}

// Writes count only on success, so a refused value leaves the default in place.
bool TakeCount(const std::vector<std::string>& args, size_t* i, const std::string& name, int* count,
               std::string* error) {
  std::string value;
  if (!TakeNonEmptyValue(args, i, name, &value, error)) return false;
  if (const std::optional<int> read = CountOf(value)) {
    *count = *read;
    return true;
  }
  *error = "velmora: option " + name + " needs a whole number, not " + value;
  return false;
}

// "--timeout SECONDS": 0 to the queue's drop of a line that finds the page busy, whose clock the
// searches again share.
bool TakeTimeout(const std::vector<std::string>& args, size_t* i, int* seconds,
                 std::string* error) {
  if (!TakeCount(args, i, "--timeout", seconds, error)) return false;
  if (*seconds <= CQueueRunner::kMaxBusySeconds) return true;
  *error = "velmora: option --timeout needs a whole number of seconds from 0 to " +
           std::to_string(CQueueRunner::kMaxBusySeconds);
  return false;
}

// "--var NAME=VALUE": NAME of letters, digits and '_'; the value may be empty.
bool TakeVariable(const std::vector<std::string>& args, size_t* i, Options* options,
                  std::string* error) {
  std::string value;
  if (!TakeValue(args, i, "--var", &value, error)) return false;
  const size_t equals = value.find('=');
  if (equals == std::string::npos || !CVariables::IsName(value.substr(0, equals))) {
    *error = "velmora: option --var needs NAME=VALUE";
    return false;
  }
  // Split at the first '=', so the value may hold more of them: "password=a=b" becomes password
  // and "a=b". A name given twice is kept twice, in order.
  options->variables.emplace_back(value.substr(0, equals), value.substr(equals + 1));
  return true;
}

// A "javascript:" address in any case, also with the blanks and controls in front of it and the
// tabs and line breaks within it that a browser drops before it reads the scheme. As a start page
// it would run as a script in no page and leave the first load waiting.
bool IsScriptAddress(const std::string& url) {
  constexpr std::string_view kScriptScheme = "javascript:";
  std::string scheme;
  for (const char c : url) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    // Only what stands before the first kept character is dropped here; a later space stays and
    // makes the scheme differ. Without the cast, bytes from 0x80 up would be negative where char
    // is signed, and be dropped as controls.
    if (scheme.empty() && static_cast<unsigned char>(c) <= ' ') continue;
    scheme += g_ascii_tolower(c);
    if (scheme.size() == kScriptScheme.size()) break;
  }
  return scheme == kScriptScheme;
}

}  // namespace

bool IsAbsoluteUri(const std::string& url) {
  // g_uri_parse takes only absolute URIs, so text without a scheme, such as "garbage", yields
  // null.
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  // The scheme is copied and the host examined before g_uri_unref, as the strings belong to uri.
  // GLib gives the scheme in lower case, so "HTTP" needs a host too.
  const std::string scheme = g_uri_get_scheme(uri);
  const bool hasHost = g_uri_get_host(uri) != nullptr && *g_uri_get_host(uri) != '\0';
  const bool needsHost =
      scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
  g_uri_unref(uri);
  return !needsHost || hasHost;
}

// An option given twice keeps its last value, except --var, which adds to the list. --help does
// not end the parse, so a bad option after it still makes the call fail.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else if (arg == "--exit-when-done") {
      options->exitWhenDone = true;
    } else if (arg == "--stop-on-error") {
      options->stopOnError = true;
    } else if (arg == "--log-stdout") {
      options->logStdout = true;
    } else if (arg == "--headless") {
      options->headless = true;
    } else if (Named(arg, "--var")) {
      if (!TakeVariable(args, &i, options, error)) return false;
    } else if (Named(arg, "--repeat")) {
      if (!TakeCount(args, &i, "--repeat", &options->repeat, error)) return false;
    } else if (Named(arg, "--every")) {
      if (!TakeCount(args, &i, "--every", &options->everyMinutes, error)) return false;
    } else if (Named(arg, "--pace")) {
      if (!TakeCount(args, &i, "--pace", &options->paceMs, error)) return false;
    } else if (Named(arg, "--timeout")) {
      if (!TakeTimeout(args, &i, &options->timeoutSeconds, error)) return false;
    } else if (Named(arg, "--screenshot-on-error")) {
      if (!TakeNonEmptyValue(args, &i, "--screenshot-on-error", &options->screenshotOnError, error))
        return false;
    } else if (Named(arg, "--downloads")) {
      if (!TakeNonEmptyValue(args, &i, "--downloads", &options->downloadDir, error)) return false;
    } else if (Named(arg, "--start-url")) {
      if (!TakeNonEmptyValue(args, &i, "--start-url", &options->startUrl, error)) return false;
      // Tested before IsAbsoluteUri, which would let "javascript:void(0)" through: it has a
      // scheme, and that scheme needs no host.
      if (IsScriptAddress(options->startUrl)) {
        *error = "velmora: --start-url does not take a javascript: address";
        return false;
      }
      if (!IsAbsoluteUri(options->startUrl)) {
        *error = "velmora: --start-url " + options->startUrl + " is not an absolute address";
        return false;
      }
    } else if (Named(arg, "--script")) {
      if (!TakeNonEmptyValue(args, &i, "--script", &options->scriptFile, error)) return false;
    } else if (Named(arg, "--profile")) {
      // emplace() creates the string that the value is written into; without this option
      // profileDir stays nullopt, which stands for the default profile.
      if (!TakeNonEmptyValue(args, &i, "--profile", &options->profileDir.emplace(), error))
        return false;
    } else if (Named(arg, "--record")) {
      if (!TakeNonEmptyValue(args, &i, "--record", &options->recordFile, error)) return false;
    } else {
      *error = "velmora: unknown option " + arg + " (see velmora --help)";
      return false;
    }
  }
  return true;
}

// The numbers here are typed by hand: the 120 of --timeout repeats CQueueRunner::kMaxBusySeconds
// and the 100 of --pace the default in Options, so a change there needs one here too.
std::string UsageText() {
  return "Usage: velmora [OPTION]...\n"
         "Opens the start page of the game in an embedded browser and drives it with commands.\n"
         "\n"
         "  --start-url URL    the start address (default: the build setting, else the built-in\n"
         "                     demo game served on 127.0.0.1)\n"
         "  --script FILE      queue the lines of FILE once the start page has loaded\n"
         "  --exit-when-done   close (saving the login cookie) when the queue has run empty;\n"
         "                     the exit status is 0 when every line was done, 1 otherwise,\n"
         "                     and a summary line goes to standard output\n"
         "  --stop-on-error    drop the rest of the script at the first line that is not\n"
         "                     done (not found, \"No motion\", a bad condition or wait)\n"
         "  --log-stdout       write each log line to standard output as well, a script's\n"
         "                     lines with FILE:LINE: before their messages\n"
         "  --var NAME=VALUE   replace ${NAME} in the script's lines by VALUE (before the\n"
         "                     profile's vars file); the log shows the lines as written\n"
         "  --repeat N         run the script N times (0: until closed)\n"
         "  --every MINUTES    wait that long between two runs of the script\n"
         "  --pace MS          pause MS milliseconds after each line of the script (default\n"
         "                     100; 0: none)\n"
         "  --timeout SECONDS  search again for up to SECONDS (at most 120) for the element of\n"
         "                     an action, a read, a store or an update level line, and wait\n"
         "                     that long for an assertion to hold (default 0: no search again)\n"
         "  --screenshot-on-error DIR\n"
         "                     save a PNG of the page into DIR for each line not done\n"
         "  --downloads DIR    save the files that pages download into DIR, each under a new\n"
         "                     name for its owner alone (without it nothing is downloaded)\n"
         "  --headless         run on a private X server (Xvfb) of its own, without a display\n"
         "  --profile DIR      keep the login cookie, the log files and the settings of one\n"
         "                     account in DIR (default: beside the program where it can write,\n"
         "                     else $XDG_DATA_HOME/velmora, by default ~/.local/share/velmora)\n"
         "  --record FILE      record what you do on the page into FILE, as command lines for\n"
         "                     --script, from the start (the menu's 录制 switches it)\n"
         "  -h, --help         print this text\n";
}
