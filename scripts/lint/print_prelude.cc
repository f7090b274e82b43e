// Writes BridgeScriptPrelude() to standard output: the script check (scripts/check-scripts.sh)
// builds this without CMake and takes the names that the prelude gives the bridge's modules from
// it, so that the check knows them as the build makes them.
#include <iostream>

#include "browser/bridge_codec.h"

int main() {
  std::cout << BridgeScriptPrelude();
  return std::cout.good() ? 0 : 1;
}
