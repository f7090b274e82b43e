#include "app/options.h"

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
    } else if (Named(arg, "--start-url")) {
      if (!TakeValue(args, &i, "--start-url", &options->startUrl, error)) return false;
    } else if (Named(arg, "--script")) {
      if (!TakeValue(args, &i, "--script", &options->scriptFile, error)) return false;
    } else if (Named(arg, "--record")) {
      if (!TakeValue(args, &i, "--record", &options->recordFile, error)) return false;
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
         "  --exit-when-done   close (saving the login cookie) when the queue has run empty\n"
         "  --record FILE      record what you do on the page into FILE, as command lines for\n"
         "                     --script, from the start (the menu's 录制 switches it)\n"
         "  -h, --help         print this text\n";
}
