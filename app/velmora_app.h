#pragma once

// The application object: prepares the platform, runs the main window until it ends.
class CVelmoraApp {
 public:
  // The process's exit status.
  int InitInstance(int argc, char** argv);
};
