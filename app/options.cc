#include "app/options.h"

#include <glib.h>

namespace {

// Takes the value of an option given as "--name VALUE" or "--name=VALUE".
bool TakeValue(const std::vector<std::string>& args, size_t* i, const std::string& name,
               std::string* value, std::string* error) {
  const std::string& arg = args[*i];
  if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
    *value = arg.substr(name.size() + 1);
    return true;
  }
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

// True when url is an absolute URI that the browser can load: a scheme and, for the schemes of
// the web, a host.
bool IsAbsoluteUri(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  const std::string scheme = g_uri_get_scheme(uri);
  const bool hasHost = g_uri_get_host(uri) != nullptr && *g_uri_get_host(uri) != '\0';
  const bool needsHost =
      scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
  g_uri_unref(uri);
  return !needsHost || hasHost;
}

bool Named(const std::string& arg, const std::string& name) {
  return arg == name || arg.compare(0, name.size() + 1, name + "=") == 0;
}

}  // namespace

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
    } else if (Named(arg, "--start-url")) {
      if (!TakeNonEmptyValue(args, &i, "--start-url", &options->startUrl, error)) return false;
      if (!IsAbsoluteUri(options->startUrl)) {
        *error = "velmora: --start-url " + options->startUrl + " is not an absolute address";
        return false;
      }
    } else if (Named(arg, "--script")) {
      if (!TakeNonEmptyValue(args, &i, "--script", &options->scriptFile, error)) return false;
    } else if (Named(arg, "--profile")) {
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
         "  --log-stdout       write each log line to standard output as well\n"
         "  --profile DIR      keep the login cookie, the log files and the settings of one\n"
         "                     account in DIR (default: beside the program where it can write,\n"
         "                     else $XDG_DATA_HOME/velmora, by default ~/.local/share/velmora)\n"
         "  --record FILE      record what you do on the page into FILE, as command lines for\n"
         "                     --script, from the start (the menu's 录制 switches it)\n"
         "  -h, --help         print this text\n";
}
